#pragma once
// 3D bodies and trigger volumes. Each frame's physics step first carries bodies to the
// poses asked of them, then finds which colliders touch and sends the scripts
// OnTriggerEnter / OnTriggerExit.
//
// Contacts follow the rules of the engines the scenes were authored for:
// - a pair reports only when one of the two is a trigger and one of the two belongs to a
//   Rigidbody (on its object or an ancestor); colliders of the same body never touch;
// - both objects of the pair hear of it, and so does the object of each one's body where
//   that is another object; every script on them hears, enabled or not;
// - a collider that is disabled or whose object goes inactive leaves its contacts without
//   an exit message; switched on again over the other, it enters again.
// Colliders are boxes turned with their object; boxes that only touch count as touching.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace mobtown {

class Rigidbody : public Component {
    MOBTOWN_COMPONENT(Rigidbody, Component)
  public:
    float drag = 0;
    bool isKinematic = false;
    bool freezeRotation = false;

    // The body goes to this world pose at the next physics step (the last request of each
    // kind wins); a body whose object is inactive by then stays where it is.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

  private:
    friend class PhysicsWorld;
    void Queue();
    bool queued_ = false;
    bool movePosition_ = false;
    bool moveRotation_ = false;
    Vec3 position_;
    Quat rotation_;
};

class Collider : public Behaviour {
    MOBTOWN_COMPONENT(Collider, Behaviour)
  public:
    bool isTrigger = false;
    Vec3 center;         // of the box, in its object's frame
    Vec3 size{1, 1, 1};  // edge lengths (their signs do not matter)

    // The body this collider belongs to: on its object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    bool CompareTag(const std::string& tag) const { return gameObject()->CompareTag(tag); }

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    bool registered_ = false;
};

class PhysicsWorld : public System {
  public:
    explicit PhysicsWorld(Engine& engine);
    void PhysicsStep() override;

    // Makes `mover` and `volume` touch from the next step on, or stop touching, whatever
    // their shapes; they report enter and exit then as an overlap would. Two that overlap
    // in space keep touching. False, and nothing changes, when the pair cannot report.
    bool Touch(Collider& mover, Collider& volume, bool touching);
    // Why the pair can report no contact now; null when it can.
    static const char* WhyNoContact(const Collider& a, const Collider& b);

    // For colliders as they are switched on and off, and bodies with a move to make.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void QueueMove(Rigidbody& body);

  private:
    // A collider's box where it stands this step.
    struct Placed {
        Collider* collider;
        Rigidbody* body;
        float center[3];
        float axes[3][3];  // the box's own x, y and z directions
        float half[3];     // half the edge lengths along them
        float reach[3];    // half the extent of the box along the world axes
    };
    struct Contact {
        Ref<Collider> a, b;
        const Collider* rawA = nullptr;
        const Collider* rawB = nullptr;
        bool forced = false;    // by Touch
        bool touching = false;  // as last reported
        bool overlap = false;   // the boxes overlap in this step
    };
    struct Message {
        Ref<Collider> a, b;
        bool enter;
    };

    void ApplyMoves();
    bool AnyTrigger() const;
    void Place();
    void FindOverlaps();
    Contact* Find(const Collider& a, const Collider& b);
    void Dispatch();

    std::vector<Collider*> colliders_;
    std::vector<Ref<Rigidbody>> moves_;
    std::vector<Contact> contacts_;
    std::vector<Message> messages_;
    std::vector<Placed> placed_;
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
