/*
 * Mirrors each enabled 2D collider as a sensor in a Box2D world and turns new overlaps into script
 * calls. Switching a collider on adds its row and builds its body; switching it off destroys both.
 * A fixed step first brings the bodies up to date with their objects, then steps Box2D, whose
 * contact callback only queues pairs, and last delivers the queue. The order matters: Box2D is
 * locked while it steps, so scripts that switch colliders must run after it returns.
 */
#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/describe.h"
#include "platform/physics/box2d_world.h"
#include "platform/physics/physics.h"

namespace mobtown {

// Each collider is a sensor on a body of its own that follows its object.
struct Collider2DRow {
    Collider2D* owner;
    std::uint64_t order;  // when it was switched on: the first speaks first
    b2Body* body = nullptr;
    Shape2D shape{};  // as the fixture was made, in the object's frame
    // Position and angle last given to the body; FixedStep compares against them to tell whether
    // the object moved.
    b2Vec2 at{0, 0};
    float angle = 0;
};

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

}  // namespace

// `v` is written only after both numbers are read, so a refused value leaves it as it was.
// ReadFloat returns null on success.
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

// Searches from the collider's own object upwards, so the nearest body wins; null when the whole
// chain has none.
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
    // ToWorld takes degrees: an object turned a quarter has xAxis (0, 1, 0), atan2 gives about
    // 1.571, and the turn is 90.
    const float turn = std::atan2(xAxis.y, xAxis.x) * kDegreesPerRadian;
    return ToWorld(LocalShape(), {position.x, position.y}, turn);
}

void Collider2D::OnEnabledChanged(bool now) {
    // The handle doubles as the on/off state, so a repeated call neither adds a second row nor
    // removes one twice.
    if (now == bool(row_)) return;
    PhysicsWorld2D& world = gameObject()->engine().GetSystem<PhysicsWorld2D>();
    if (now)
        row_ = world.Add(*this);
    else
        world.Remove(std::exchange(row_, Collider2DId{}));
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

PhysicsWorld2D::PhysicsWorld2D(Engine& engine)
    : engine_(engine), simulation_(std::make_unique<Box2DWorld>()) {
    messages_.reserve(64);
    // Only beginnings of contact count. The swap puts the collider switched on earlier into `a`:
    // of orders 7 and 3, the one with 3 hears first.
    simulation_->onContact = [this](b2Fixture& a, b2Fixture& b, bool touching) {
        if (!touching) return;
        const Collider2DRow* first = colliders_.Find(Box2DWorld::RowOf<Collider2DRow>(a));
        const Collider2DRow* second = colliders_.Find(Box2DWorld::RowOf<Collider2DRow>(b));
        if (!first || !second) return;
        if (second->order < first->order) std::swap(first, second);
        messages_.push_back(Message{first->owner, second->owner});
    };
    // A missing body compares as null: a bodiless pointer against a wheel's pin is null against
    // the wheel, so they may meet; two pins of that wheel compare equal and may not.
    simulation_->canMeet = [this](const b2Fixture& a, const b2Fixture& b) {
        const Collider2DRow* first = colliders_.Find(Box2DWorld::RowOf<Collider2DRow>(a));
        const Collider2DRow* second = colliders_.Find(Box2DWorld::RowOf<Collider2DRow>(b));
        // Both without a body, or both of one body: this pair never meets.
        return first && second &&
               first->owner->attachedRigidbody() != second->owner->attachedRigidbody();
    };
}

// Defined here because the header only declares Box2DWorld, and unique_ptr needs the full type to
// delete it.
PhysicsWorld2D::~PhysicsWorld2D() = default;

// The row enters the table before Make, which asks the table for its handle. A collider switched
// on again gets a new, higher order.
Collider2DId PhysicsWorld2D::Add(Collider2D& collider) {
    const Collider2DId id = colliders_.Add(Collider2DRow{&collider, nextOrder_++});
    Make(*colliders_.Find(id));
    return id;
}

void PhysicsWorld2D::Remove(Collider2DId id) {
    if (const Collider2DRow* row = colliders_.Find(id)) {
        // Must come before Drop, which erases the row that `row` points to.
        simulation_->world().DestroyBody(row->body);
        colliders_.Drop(id);
    }
}

void PhysicsWorld2D::Make(Collider2DRow& row) {
    // On a rebuild Box2D destroys the old fixture and its contacts along with the body.
    if (row.body) simulation_->world().DestroyBody(row.body);
    const GameObject* object = row.owner->gameObject();
    const Vec3 position = object->position();
    const Vec3 xAxis = object->rotation().Rotate({1, 0, 0});
    b2BodyDef def;
    // Box2D makes contacts only where at least one of the two bodies is dynamic.
    def.type = b2_dynamicBody;
    def.position.Set(position.x, position.y);
    def.angle = std::atan2(xAxis.y, xAxis.x);
    row.body = simulation_->world().CreateBody(&def);
    row.at = def.position;
    row.angle = def.angle;
    row.shape = row.owner->LocalShape();

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (const auto* b = std::get_if<OrientedBox>(&row.shape)) {
        // BoxHalf is given full edge lengths, hence the doubling; SetAsBox wants radians.
        box.SetAsBox(BoxHalf(2 * b->halfSize.x), BoxHalf(2 * b->halfSize.y),
                     {b->center.x, b->center.y}, b->angle / kDegreesPerRadian);
        fixture.shape = &box;
    } else {
        const auto& c = std::get<Circle>(row.shape);
        circle.m_p.Set(c.center.x, c.center.y);
        circle.m_radius = std::max(c.radius, b2_linearSlop);
        fixture.shape = &circle;
    }
    fixture.isSensor = true;
    // A handle rather than a pointer, since rows shift in their vector as others are added or
    // dropped.
    fixture.userData = Box2DWorld::UserData(colliders_.HandleOf(row));
    row.body->CreateFixture(&fixture);
}

void PhysicsWorld2D::PhysicsStep() {
    const int steps = simulation_->StepsFor(engine_.deltaTime);
    for (int i = 0; i < steps; ++i) FixedStep();
}

void PhysicsWorld2D::FixedStep() {
    for (Collider2DRow& p : colliders_.rows()) {
        // A changed size, offset or radius needs a new fixture. Make also takes the current
        // position and angle, so the rest is skipped; it adds no rows, so the loop's references
        // hold.
        if (!(p.owner->LocalShape() == p.shape)) {
            Make(p);
            continue;
        }
        const GameObject* object = p.owner->gameObject();
        const Vec3 position = object->position();
        const Vec3 xAxis = object->rotation().Rotate({1, 0, 0});
        const b2Vec2 at(position.x, position.y);
        const float angle = std::atan2(xAxis.y, xAxis.x);
        if (at == p.at && angle == p.angle) continue;
        p.body->SetTransform(at, angle);
        p.at = at;
        p.angle = angle;
    }
    simulation_->Step();
    if (!messages_.empty()) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    // Looks both colliders up afresh for each direction: if the first one's script disables the
    // second, the reply is skipped too.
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
