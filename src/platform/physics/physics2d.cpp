/*
 * Keeps one sensor body per switched-on collider in step with its object and turns fresh overlaps
 * into script messages. Switching a collider on or off adds or removes its entry in `placed_`;
 * each fixed step refreshes the entries whose shape or pose changed, steps Box2D, then delivers
 * the contacts queued in `messages_`. Poses flow one way, from objects to bodies: nothing is
 * written back. The order of `placed_` is the order of switching on and also settles who is told
 * first.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

}  // namespace

void Codec<Vec2>::Load(Vec2& v, const Json& j, LoadContext& ctx) {
    constexpr const char* kShape = "expected [x, y]";
    if (!j.is_array() || j.size() != 2) return ctx.Error(kShape);
    // Both numbers are read before `v` is assigned, so an input with one bad entry leaves `v` as
    // it was.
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

// The walk starts at the collider's own object, so the nearest body wins over one further up; null
// means no body at all.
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
    // An object turned a quarter about z has its x axis at (0, 1), which gives 90 degrees.
    const float turn = std::atan2(xAxis.y, xAxis.x) * kDegreesPerRadian;
    return ToWorld(LocalShape(), {position.x, position.y}, turn);
}

void Collider2D::OnEnabledChanged(bool now) {
    // Lets only real changes through: a repeated call with true would otherwise give the collider
    // a second entry and body.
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
    // Halves the edges and drops their signs: a size of (-4, 2) gives half sizes (2, 1).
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

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : engine_(engine) {
    placed_.reserve(128);
    messages_.reserve(64);
    // Contacts are only queued here. Box2D is locked while it steps, and a script that switches a
    // collider off makes `Remove` destroy a body.
    box2d_.onContact = [this](b2Fixture& a, b2Fixture& b, bool touching) {
        if (!touching) return;
        Collider2D* first = Box2DWorld::Owner<Collider2D>(a);
        Collider2D* second = Box2DWorld::Owner<Collider2D>(b);
        // The one switched on first speaks first.
        for (const Placed& p : placed_) {
            // With A added before B, a contact (B, A) meets A first, is swapped to (A, B), and the
            // loop ends.
            if (p.collider == second) std::swap(first, second);
            if (p.collider == first || p.collider == second) break;
        }
        messages_.push_back(Message{first, second});
    };
    box2d_.canMeet = [](const b2Fixture& a, const b2Fixture& b) {
        // Both without a body, or both of one body: this pair never meets.
        return Box2DWorld::Owner<Collider2D>(a)->attachedRigidbody() !=
               Box2DWorld::Owner<Collider2D>(b)->attachedRigidbody();
    };
}

void PhysicsWorld2D::Add(Collider2D& collider) {
    placed_.push_back(Placed{&collider, nullptr, {}, {0, 0}, 0});
    Make(placed_.back());
}

void PhysicsWorld2D::Remove(Collider2D& collider) {
    for (auto it = placed_.begin(); it != placed_.end(); ++it)
        if (it->collider == &collider) {
            // Destroying the body takes its fixture along. The erase keeps the remaining entries
            // in order, which the contact callback relies on.
            box2d_.world().DestroyBody(it->body);
            placed_.erase(it);
            return;
        }
}

void PhysicsWorld2D::Make(Placed& placed) {
    if (placed.body) box2d_.world().DestroyBody(placed.body);
    const GameObject* object = placed.collider->gameObject();
    const Vec3 position = object->position();
    const Vec3 xAxis = object->rotation().Rotate({1, 0, 0});
    b2BodyDef def;
    // Box2D pairs two bodies only if at least one is dynamic, so static ones would never meet each
    // other.
    def.type = b2_dynamicBody;
    def.position.Set(position.x, position.y);
    def.angle = std::atan2(xAxis.y, xAxis.x);
    placed.body = box2d_.world().CreateBody(&def);
    placed.at = def.position;
    placed.angle = def.angle;
    placed.shape = placed.collider->LocalShape();

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (const auto* b = std::get_if<OrientedBox>(&placed.shape)) {
        // `BoxHalf` is handed the full edge, hence the doubling: a half size of 2 goes in as 4.
        box.SetAsBox(BoxHalf(2 * b->halfSize.x), BoxHalf(2 * b->halfSize.y),
                     {b->center.x, b->center.y}, b->angle / kDegreesPerRadian);
        fixture.shape = &box;
    } else {
        const auto& c = std::get<Circle>(placed.shape);
        circle.m_p.Set(c.center.x, c.center.y);
        // Keeps a circle of radius 0 from having no extent.
        circle.m_radius = std::max(c.radius, b2_linearSlop);
        fixture.shape = &circle;
    }
    fixture.isSensor = true;
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(placed.collider);
    placed.body->CreateFixture(&fixture);
}

void PhysicsWorld2D::PhysicsStep() {
    const int steps = box2d_.StepsFor(engine_.deltaTime);
    for (int i = 0; i < steps; ++i) FixedStep();
}

void PhysicsWorld2D::FixedStep() {
    for (size_t i = 0; i < placed_.size(); ++i) {
        Placed& p = placed_[i];
        // A changed offset, size or radius needs a new fixture. `Make` also reads the current
        // pose, so the rest of the pass is skipped.
        if (!(p.collider->LocalShape() == p.shape)) {
            Make(p);
            continue;
        }
        const GameObject* object = p.collider->gameObject();
        const Vec3 position = object->position();
        const Vec3 xAxis = object->rotation().Rotate({1, 0, 0});
        const b2Vec2 at(position.x, position.y);
        const float angle = std::atan2(xAxis.y, xAxis.x);
        if (at == p.at && angle == p.angle) continue;
        p.body->SetTransform(at, angle);
        p.at = at;
        p.angle = angle;
    }
    box2d_.Step();
    if (!messages_.empty()) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    const auto deliver = [](const Ref<Collider2D>& to, const Ref<Collider2D>& from) {
        Collider2D* self = to.get();
        Collider2D* other = from.get();
        if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
        // One trigger in the pair settles the kind of message for both sides.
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
        // Each direction is checked afresh: if a script hearing the first message switches either
        // collider off, the second is not sent.
        deliver(messages_[i].a, messages_[i].b);
        deliver(messages_[i].b, messages_[i].a);
    }
    messages_.clear();
}

}  // namespace mobtown
