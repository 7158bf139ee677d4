#pragma once
// Flat trigger areas and colliders (the fortune wheel: a fixed pointer, the segments'
// trigger areas and the rim pins on the turning wheel), in a Box2D world of their own in
// screen space. A shape moves with its object's world position and turn about z through
// the hierarchy. A pair that starts to overlap sends the scripts OnTriggerEnter2D when
// either of the two is a trigger, OnCollisionEnter2D otherwise; shapes report and never
// push each other.
//
// As in the engines the scenes were authored for, a pair takes part only when at least
// one of the two belongs to a Rigidbody2D (on its object or an ancestor), and colliders of
// the same body never meet: the segments and pins of a wheel that carries a body do not
// touch one another, only the pointer. Listeners are as for 3D contacts (physics.h); a
// collider switched off loses its contacts, and enters again once back over the other.
// Shapes that only touch count as overlapping.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/type_info.h"
#include "platform/physics/geometry2d.h"
#include "platform/physics/physics_table.h"

namespace mobtown {

class Box2DWorld;
struct Collider2DRow;
using Collider2DId = Handle<Collider2DRow>;

// [x, y]; it reads as the vector (x, y, 0).
template <>
struct Codec<Vec2> {
    static void Load(Vec2& v, const Json& j, LoadContext& ctx);
    static Value Read(const Vec2& v) { return Value::Of(Vec3{v.x, v.y, 0}); }
};

// Marks the object whose colliders (its own and those below it) move as one body.
class Rigidbody2D : public Component {
    MOBTOWN_COMPONENT(Rigidbody2D, Component)
};

class Collider2D : public Behaviour {
    MOBTOWN_COMPONENT(Collider2D, Behaviour)
  public:
    bool isTrigger = false;
    Vec2 offset;  // of the shape's center from its object, in the object's frame

    Rigidbody2D* attachedRigidbody() const;
    bool CompareTag(const std::string& tag) const { return gameObject()->CompareTag(tag); }
    // The shape in its object's frame, and where it lies now.
    virtual Shape2D LocalShape() const = 0;
    Shape2D WorldShape() const;

  protected:
    void OnEnabledChanged(bool now) override;

  private:
    Collider2DId row_;  // while enabled and active
};

class BoxCollider2D : public Collider2D {
    MOBTOWN_COMPONENT(BoxCollider2D, Collider2D)
  public:
    Vec2 size{1, 1};  // edge lengths (their signs do not matter)
    Shape2D LocalShape() const override;
};

class CircleCollider2D : public Collider2D {
    MOBTOWN_COMPONENT(CircleCollider2D, Collider2D)
  public:
    float radius = 0.5f;  // its sign does not matter
    Shape2D LocalShape() const override;
};

class PhysicsWorld2D : public System {
  public:
    explicit PhysicsWorld2D(Engine& engine);
    ~PhysicsWorld2D() override;
    void PhysicsStep() override;

    // For colliders as they are switched on and off. Removing an empty or stale handle
    // does nothing.
    Collider2DId Add(Collider2D& collider);
    void Remove(Collider2DId collider);

  private:
    struct Message {
        Ref<Collider2D> a, b;
    };

    void Make(Collider2DRow& row);
    void FixedStep();
    void Dispatch();

    Engine& engine_;
    std::unique_ptr<Box2DWorld> simulation_;
    PhysicsTable<Collider2DRow> colliders_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Message> messages_;
};

}  // namespace mobtown
