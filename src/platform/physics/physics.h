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
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/box2d_world.h"

namespace mobtown {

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

    // On the ground plane, m/s (y is 0). A kinematic body, or one not in the world, reads 0.
    Vec3 velocity() const;
    float speed() const;
    void SetVelocity(Vec3 velocity);
    // Turn rate about the vertical, degrees a second (positive turns +z towards +x).
    float yawRate() const;
    void SetYawRate(float degreesPerSecond);
    // Newtons at the body's center for the coming step; an impulse changes the velocity at once.
    void AddForce(Vec3 force);
    void AddImpulse(Vec3 impulse);

  protected:
    void OnActivated() override;
    void OnDeactivated() override;

  private:
    friend class PhysicsWorld;
    void Queue();
    bool queued_ = false;
    bool movePosition_ = false;
    bool moveRotation_ = false;
    Vec3 position_;
    Quat rotation_;
    // In the world while its object is active.
    b2Body* body_ = nullptr;
    b2Vec2 placed_{0, 0};  // where the last step left it, to see hand moves
    float placedAngle_ = 0;
    std::uint64_t placedStamp_ = 0;  // the object's pose stamp when it was last placed
    float appliedMass_ = -1;
    bool massDirty_ = true;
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
    bool CompareTag(const std::string& tag) const { return gameObject()->CompareTag(tag); }

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    friend class PhysicsWorld;
    bool registered_ = false;
    std::uint64_t order_ = 0;  // when it was switched on, for the order of messages
    // Its fixture, on its body's Box2D body (solid) or on a body of its own: a fixed one
    // for a solid collider without a Rigidbody, a dynamic sensor carrier for a trigger,
    // which so meets kinematic and fixed colliders too.
    b2Fixture* fixture_ = nullptr;
    b2Body* own_ = nullptr;
    Rigidbody* home_ = nullptr;
    b2Vec2 ownPlaced_{0, 0};
    float ownAngle_ = 0;
    std::uint64_t ownStamp_ = 0;
    // A solid one below its body's object: where it stood on the body when made.
    b2Vec2 madeFrame_{0, 0};
    float madeFrameAngle_ = 0;
    std::uint64_t frameStamp_ = 0;
    // The shape as the fixture was made, to see changes.
    Vec3 madeCenter_, madeSize_;
    float madeRadius_ = 0;
    bool madeTrigger_ = false;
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

    // For colliders and bodies as they are switched on and off, and bodies with a move.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void QueueMove(Rigidbody& body);
    // `driver` is the component `owner`; it runs while added.
    void AddDriver(Component& owner, PhysicsDriver& driver);
    void RemoveDriver(Component& owner);
    // The Box2D world as the last step left it, for queries (lines of sight).
    b2World& box2d() { return box2d_.world(); }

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

    void ApplyMoves();
    void FixedStep();
    void Build();
    void MakeFixture(Collider& collider);
    void DropFixture(Collider& collider);
    void Place();
    bool FrameMoved(Collider& collider);
    void ReadBack();
    void OnContact(b2Fixture& a, b2Fixture& b, bool touching);
    bool CanMeet(const b2Fixture& a, const b2Fixture& b) const;
    Contact* Find(const Collider& a, const Collider& b);
    void Report();
    void Dispatch();

    Engine& engine_;
    Box2DWorld box2d_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Ref<Rigidbody>> moves_;
    std::vector<Driver> drivers_;
    std::vector<Contact> contacts_;
    std::vector<Message> messages_;
    std::uint64_t nextOrder_ = 0;
    bool rebuild_ = false;  // a collider or body came or went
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
