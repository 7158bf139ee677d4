#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

// The circle around a placed shape, for a cheap first test of a pair.
void Bound(const Shape2D& shape, Vec2& center, float& reach) {
    if (const auto* box = std::get_if<OrientedBox>(&shape)) {
        center = box->center;
        reach = std::hypot(box->halfSize.x, box->halfSize.y);
    } else {
        const auto& circle = std::get<Circle>(shape);
        center = circle.center;
        reach = circle.radius;
    }
}

}  // namespace

void Codec<Vec2>::Load(Vec2& v, const Json& j, LoadContext& ctx) {
    constexpr const char* kShape = "expected [x, y]";
    if (!j.is_array() || j.size() != 2) return ctx.Error(kShape);
    float xy[2];
    for (size_t i = 0; i < 2; ++i)
        if (const char* error = ReadFloat(j[i], xy[i]))
            return ctx.Error(j[i].is_number() ? error : kShape);
    v = Vec2{xy[0], xy[1]};
}

// ---- components ----

MOBTOWN_TYPE(Rigidbody2D)

void Rigidbody2D::Describe(Describer<Rigidbody2D>&) {}

MOBTOWN_TYPE(Collider2D)

void Collider2D::Describe(Describer<Collider2D>& d) {
    MOBTOWN_FIELD(d, isTrigger);
    MOBTOWN_FIELD(d, offset);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (GameObject* at = gameObject(); at; at = at->parent())
        if (Rigidbody2D* body = at->GetComponent<Rigidbody2D>()) return body;
    return nullptr;
}

Shape2D Collider2D::WorldShape() const {
    const GameObject* object = gameObject();
    const Vec3 position = object->position();
    // The turn about z is where the object's own x axis points.
    const Vec3 xAxis = object->rotation().Rotate({1, 0, 0});
    const float turn = std::atan2(xAxis.y, xAxis.x) * kDegreesPerRadian;
    return ToWorld(LocalShape(), {position.x, position.y}, turn);
}

void Collider2D::OnEnabledChanged(bool now) {
    if (now == registered_) return;
    registered_ = now;
    PhysicsWorld2D& world = gameObject()->engine().GetSystem<PhysicsWorld2D>();
    if (now)
        world.Add(*this);
    else
        world.Remove(*this);
}

MOBTOWN_TYPE(BoxCollider2D)

void BoxCollider2D::Describe(Describer<BoxCollider2D>& d) {
    MOBTOWN_FIELD(d, size);
}

Shape2D BoxCollider2D::LocalShape() const {
    return OrientedBox{offset, {std::fabs(size.x) / 2, std::fabs(size.y) / 2}, 0};
}

MOBTOWN_TYPE(CircleCollider2D)

void CircleCollider2D::Describe(Describer<CircleCollider2D>& d) {
    MOBTOWN_FIELD(d, radius);
}

Shape2D CircleCollider2D::LocalShape() const {
    return Circle{offset, std::fabs(radius)};
}

// ---- PhysicsWorld2D ----

PhysicsWorld2D::PhysicsWorld2D(Engine&) {
    colliders_.reserve(128);
    placed_.reserve(128);
    contacts_.reserve(64);
    messages_.reserve(64);
}

void PhysicsWorld2D::Add(Collider2D& collider) {
    colliders_.push_back(&collider);
}

void PhysicsWorld2D::Remove(Collider2D& collider) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider),
                     colliders_.end());
    contacts_.erase(
        std::remove_if(contacts_.begin(), contacts_.end(),
                       [&](const Contact& c) { return c.a == &collider || c.b == &collider; }),
        contacts_.end());
}

void PhysicsWorld2D::Place() {
    placed_.clear();
    for (Collider2D* collider : colliders_) {
        Placed p{collider, collider->attachedRigidbody(), collider->WorldShape(), {}, 0};
        Bound(p.shape, p.center, p.reach);
        placed_.push_back(p);
    }
}

void PhysicsWorld2D::PhysicsStep() {
    if (colliders_.size() < 2) return;  // and so no contact is left either
    Place();
    for (Contact& c : contacts_) c.overlap = false;
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& a = placed_[i];
        for (size_t j = i + 1; j < placed_.size(); ++j) {
            const Placed& b = placed_[j];
            // Both without a body, or both of one body: this pair never meets.
            if (a.body == b.body) continue;
            const Vec2 between = b.center - a.center;
            const float reach = a.reach + b.reach;
            if (between.x * between.x + between.y * between.y > reach * reach) continue;
            if (!Overlaps(a.shape, b.shape)) continue;
            auto known = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
                return (c.a == a.collider && c.b == b.collider) ||
                       (c.a == b.collider && c.b == a.collider);
            });
            if (known != contacts_.end()) {
                known->overlap = true;
            } else {
                contacts_.push_back(Contact{a.collider, b.collider, true});
                messages_.push_back(Message{a.collider, b.collider});
            }
        }
    }
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [](const Contact& c) { return !c.overlap; }),
                    contacts_.end());
    if (!messages_.empty()) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    const auto deliver = [](const Ref<Collider2D>& to, const Ref<Collider2D>& from) {
        Collider2D* self = to.get();
        Collider2D* other = from.get();
        if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
        const bool trigger = self->isTrigger || other->isTrigger;
        const Rigidbody2D* body = self->attachedRigidbody();
        ForEachContactListener(self->gameObject(), body ? body->gameObject() : nullptr,
                               [&](Script& script) {
                                   if (trigger)
                                       script.OnTriggerEnter2D(*other);
                                   else
                                       script.OnCollisionEnter2D(*other);
                               });
    };
    // Messages may switch colliders off or destroy them; each is checked as it is delivered.
    for (size_t i = 0; i < messages_.size(); ++i) {
        deliver(messages_[i].a, messages_[i].b);
        deliver(messages_[i].b, messages_[i].a);
    }
    messages_.clear();
}

}  // namespace mobtown
