#pragma once
// Bodies and trigger volumes on the ground plane (x, z; y is height and only drawn), on
// Box2D stepped at a fixed 1/60 s. A `Rigidbody` is a Box2D body: dynamic, or, while
// `isKinematic`, one moved only by hand; `drag` is its linear damping. `Collider`s are
// its fixtures (boxes, or circles with a `radius`); a collider with no body is a fixed
// one, and triggers are sensors that report OnTriggerEnter / OnTriggerExit from Box2D's
// contact events.
//
// Contacts follow the rules of the engines the scenes were authored for:
// - a pair reports only when one of the two is a trigger and one of the two belongs to a
//   Rigidbody (on its object or an ancestor); colliders of the same body never touch;
// - solid colliders push each other apart when at least one of them is on a dynamic body;
// - both objects of the pair hear of it, and so does the object of each one's body where
//   that is another object; every script on them hears, enabled or not;
// - a collider that is disabled or whose object goes inactive leaves its contacts without
//   an exit message; switched on again over the other, it enters again.
// Shapes turn with their object; shapes that only touch count as touching.
//
// Each frame's physics step first carries bodies to the poses asked of them, then runs
// the fixed steps the frame's (scaled) time owes. An object the game moves by hand takes
// its body along at the next step; a dynamic body's motion is written back to its object.
//
// Components hold handles into the world's tables (physics_table.h); Box2D itself stays
// inside this folder.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/physics_table.h"

class b2Body;

namespace mobtown {

class Box2DWorld;
class PhysicsWorld;
struct BodyRow;
struct ColliderRow;
using BodyId = Handle<BodyRow>;
using ColliderId = Handle<ColliderRow>;

class Rigidbody : public Component {
    MOBTOWN_COMPONENT(Rigidbody, Component)
  public:
    float drag = 0;
    bool isKinematic = false;
    bool freezeRotation = false;
    float mass = 1;  // kilograms

    // The body goes to this world pose at the next physics step (the last request of each
    // kind wins); a body whose object is inactive by then stays where it is.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    // On the ground plane, m/s (y is 0). A kinematic body reads the pace its object was
    // carried at over the frame before (0 when it was not moved, or was set down farther
    // than anything drives in a frame); one not in the world reads 0.
    Vec3 velocity() const;
    float speed() const;
    void SetVelocity(Vec3 velocity);
    // Turn rate about the vertical, degrees a second (positive turns +z towards +x).
    float yawRate() const;
    void SetYawRate(float degreesPerSecond);
    // Newtons at the body's center for the coming step; an impulse changes the velocity at once.
    void AddForce(Vec3 force);
    void AddImpulse(Vec3 impulse);
    // Which way the fixed world it touches (solid colliders of no body: buildings, walls)
    // pushes it, as the last step left it: the mean of those contacts' normals, pointing
    // away from them, of length up to 1; zero when it touches none.
    Vec3 wallContactNormal() const;

    // Its row in the world's table while its object is active; empty otherwise.
    BodyId handle() const { return body_; }

  protected:
    void OnActivated() override;
    void OnDeactivated() override;

  private:
    PhysicsWorld& World() const;
    BodyId body_;
};

class Collider : public Behaviour {
    MOBTOWN_COMPONENT(Collider, Behaviour)
  public:
    bool isTrigger = false;
    Vec3 center;         // of the shape, in its object's frame
    Vec3 size{1, 1, 1};  // edge lengths of a box (their signs do not matter)
    float radius = 0;    // above 0: a circle of this radius on the ground instead of a box

    // The body this collider belongs to: on its object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // Scene data that no physics can hold: a shape beyond `kFarthestShape` in size or
    // offset.
    std::vector<std::string> Faults() const;
    static constexpr float kFarthestShape = 100000;  // metres
    bool CompareTag(const std::string& tag) const { return gameObject()->CompareTag(tag); }

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    ColliderId row_;  // while enabled and active
};

// Kit components that steer bodies (cars, walkers) run once each fixed step, before it.
class PhysicsDriver {
  public:
    virtual void FixedStep(float dt) = 0;

  protected:
    ~PhysicsDriver() = default;
};

class PhysicsWorld : public System {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    void PhysicsStep() override;

    // Makes `mover` and `volume` touch from the next step on, or stop touching, whatever
    // their shapes; they report enter and exit then as an overlap would. Two that overlap
    // in space keep touching. False, and nothing changes, when the pair cannot report.
    bool Touch(Collider& mover, Collider& volume, bool touching);
    // Why the pair can report no contact now; null when it can.
    static const char* WhyNoContact(const Collider& a, const Collider& b);

    // For colliders and bodies as they are switched on and off. Removing an empty or
    // stale handle does nothing.
    ColliderId Add(Collider& collider);
    void Remove(ColliderId collider);
    BodyId Add(Rigidbody& body);
    void Remove(BodyId body);

    // What a Rigidbody does through its handle; a handle with no body reads 0 and moves
    // nothing.
    void MovePosition(Rigidbody& body, Vec3 position);
    void MoveRotation(Rigidbody& body, Quat rotation);
    Vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, Vec3 velocity);
    float YawRate(BodyId body) const;
    void SetYawRate(BodyId body, float degreesPerSecond);
    void AddForce(BodyId body, Vec3 force);
    void AddImpulse(BodyId body, Vec3 impulse);
    Vec3 WallContactNormal(BodyId body) const;
    // `driver` is the component `owner`; it runs while added.
    void AddDriver(Component& owner, PhysicsDriver& driver);
    void RemoveDriver(Component& owner);
    // The Box2D world as the last step left it, for queries (lines of sight), and the
    // collider a fixture's row belongs to (null once it is gone).
    Box2DWorld& simulation() { return *simulation_; }
    const Collider* ColliderOf(ColliderId row) const;

  private:
    struct Contact {
        Ref<Collider> a, b;
        const Collider* rawA = nullptr;
        const Collider* rawB = nullptr;
        bool forced = false;    // by Touch
        bool touching = false;  // as last reported
        bool overlap = false;   // Box2D reports the fixtures touching
    };
    struct Message {
        Ref<Collider> a, b;
        bool enter;
    };
    struct Driver {
        Ref<Component> owner;
        PhysicsDriver* driver;
    };
    struct Move {
        Ref<Rigidbody> body;
        bool position = false, rotation = false;
        Vec3 to{};
        Quat turn{};
    };

    Move& MoveOf(Rigidbody& body);
    void ApplyMoves();
    void TrackHandMoves();
    void FixedStep();
    void Build();
    void MakeFixture(ColliderRow& row);
    void DropFixture(ColliderRow& row);
    // The body that carries the fixed colliders, solid or triggers, made on first use.
    b2Body* FixedCarrier(bool triggers);
    void Place();
    bool FrameMoved(ColliderRow& row);
    void ReadBack();
    void OnContact(ColliderId a, ColliderId b, bool sensor, bool touching);
    bool CanMeet(ColliderId a, ColliderId b, bool sensor) const;
    Contact* Find(const Collider& a, const Collider& b);
    void Report();
    void Dispatch();

    Engine& engine_;
    std::unique_ptr<Box2DWorld> simulation_;
    PhysicsTable<ColliderRow> colliders_;
    PhysicsTable<BodyRow> bodies_;
    std::vector<Move> moves_;
    std::vector<Driver> drivers_;
    std::vector<Contact> contacts_;
    std::vector<Message> messages_;
    std::uint64_t nextOrder_ = 0;
    // Colliders without a Rigidbody lie on these, where they stand, rather than each on a
    // body of its own: each body costs a step, and a dynamic one (a trigger's) a whole island.
    b2Body* fixedSolids_ = nullptr;
    b2Body* fixedTriggers_ = nullptr;
    bool rebuild_ = false;  // a collider or body came or went
    float lastFrameTime_ = 0;  // the scaled seconds of the frame before
};

// Calls `send(script)` for every script on the objects that hear of `collider`'s
// contacts: its own object and its body's, when that is another. Scripts destroyed on
// the way, and objects gone inactive, are passed over.
template <class Send>
void ForEachContactListener(GameObject* own, GameObject* bodyObject, Send&& send) {
    for (GameObject* object : {own, bodyObject == own ? nullptr : bodyObject}) {
        if (!object) continue;
        const auto& components = object->components();
        for (size_t i = 0; i < components.size() && object->activeInHierarchy(); ++i) {
            std::shared_ptr<Component> keep = components[i];  // the message may destroy it
            if (auto* script = dynamic_cast<Script*>(keep.get()); script && !script->IsDestroyed())
                send(*script);
        }
    }
}

}  // namespace mobtown
