#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"

namespace mobtown {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
// Smaller hand moves than these are the rounding of poses written back, not moves.
constexpr float kMovedMetres = 1e-3f;
constexpr float kMovedRadians = 1e-4f;
constexpr float kFriction = 0.3f;

// Where an object stands on the ground plane, as Box2D sees it: (x, z), and the turn that
// carries Box2D's x axis (the world's x) onto the object's own x axis.
struct GroundPose {
    b2Vec2 p;
    float angle;
};

GroundPose PoseOf(const GameObject& object) {
    const GameObject::Pose world = object.pose();
    const Vec3 xAxis = world.rotation.Rotate({1, 0, 0});
    return {{world.position.x, world.position.z}, std::atan2(xAxis.z, xAxis.x)};
}

float AngleApart(float a, float b) {
    return std::remainder(a - b, 2 * kPi);
}

// A kinematic body goes only where its object is put and is held still between moves:
// Box2D meets such a body exactly as it meets a static one that is set in place (only
// dynamic bodies are pushed, and two of them never meet), and a static body costs the
// world no island of its own every step, which two dozen traffic cars otherwise would.
b2BodyType Box2DTypeOf(const Rigidbody& body) {
    return body.isKinematic ? b2_staticBody : b2_dynamicBody;
}

// Where a collider's object stands in the frame of the body that carries it.
GroundPose FrameOnBody(const Collider& collider, const Rigidbody& body) {
    const GroundPose pose = PoseOf(*collider.gameObject());
    const GroundPose base = PoseOf(*body.gameObject());
    return {b2MulT(b2Rot(base.angle), pose.p - base.p), pose.angle - base.angle};
}

bool Moved(b2Vec2 a, float angleA, b2Vec2 b, float angleB) {
    return std::fabs(a.x - b.x) > kMovedMetres || std::fabs(a.y - b.y) > kMovedMetres ||
           std::fabs(AngleApart(angleA, angleB)) > kMovedRadians;
}

}  // namespace

// ---- Rigidbody ----

MOBTOWN_TYPE(Rigidbody)

void Rigidbody::Describe(Describer<Rigidbody>& d) {
    MOBTOWN_FIELD(d, drag);
    MOBTOWN_FIELD(d, isKinematic);
    MOBTOWN_FIELD(d, freezeRotation);
    MOBTOWN_FIELD_IN_RANGE(d, mass, 0.001f, 1e6f);
    d.ReadOnly("speed", [](const Rigidbody& r) { return r.speed(); });
    d.ReadOnly("velocity", [](const Rigidbody& r) { return r.velocity(); });
}

void Rigidbody::MovePosition(Vec3 position) {
    position_ = position;
    movePosition_ = true;
    Queue();
}

void Rigidbody::MoveRotation(Quat rotation) {
    rotation_ = rotation;
    moveRotation_ = true;
    Queue();
}

void Rigidbody::Queue() {
    if (queued_) return;
    queued_ = true;
    gameObject()->engine().GetSystem<PhysicsWorld>().QueueMove(*this);
}

Vec3 Rigidbody::velocity() const {
    if (!body_ || isKinematic || body_->GetType() != b2_dynamicBody) return {};
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, 0, v.y};
}

float Rigidbody::speed() const {
    const Vec3 v = velocity();
    return std::hypot(v.x, v.z);
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (body_) body_->SetLinearVelocity({velocity.x, velocity.z});
}

float Rigidbody::yawRate() const {
    if (!body_ || isKinematic || body_->GetType() != b2_dynamicBody) return 0;
    return -body_->GetAngularVelocity() * kDegreesPerRadian;
}

void Rigidbody::SetYawRate(float degreesPerSecond) {
    if (body_) body_->SetAngularVelocity(-degreesPerSecond / kDegreesPerRadian);
}

void Rigidbody::AddForce(Vec3 force) {
    if (body_) body_->ApplyForceToCenter({force.x, force.z}, true);
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    if (body_) body_->ApplyLinearImpulseToCenter({impulse.x, impulse.z}, true);
}

void Rigidbody::OnActivated() {
    gameObject()->engine().GetSystem<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnDeactivated() {
    gameObject()->engine().GetSystem<PhysicsWorld>().Remove(*this);
}

// ---- Collider ----

MOBTOWN_TYPE(Collider)

void Collider::Describe(Describer<Collider>& d) {
    MOBTOWN_FIELD(d, isTrigger);
    MOBTOWN_FIELD(d, center);
    MOBTOWN_FIELD(d, size);
    MOBTOWN_FIELD_IN_RANGE(d, radius, 0.0f, 1000.0f);
}

Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* at = gameObject(); at; at = at->parent())
        if (Rigidbody* body = at->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::OnEnabledChanged(bool now) {
    if (now == registered_) return;
    registered_ = now;
    PhysicsWorld& world = gameObject()->engine().GetSystem<PhysicsWorld>();
    if (now)
        world.Add(*this);
    else
        world.Remove(*this);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    colliders_.reserve(256);
    bodies_.reserve(64);
    moves_.reserve(64);
    contacts_.reserve(64);
    messages_.reserve(64);
    box2d_.onContact = [this](b2Fixture& a, b2Fixture& b, bool touching) {
        OnContact(a, b, touching);
    };
    box2d_.canMeet = [this](const b2Fixture& a, const b2Fixture& b) { return CanMeet(a, b); };
}

PhysicsWorld::~PhysicsWorld() {
    // The Box2D world goes with its bodies; the components keep no use of them after this.
    box2d_.onContact = nullptr;
}

void PhysicsWorld::Add(Collider& collider) {
    collider.order_ = nextOrder_++;
    colliders_.push_back(&collider);
    rebuild_ = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    DropFixture(collider);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider),
                     colliders_.end());
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) {
                                       return c.rawA == &collider || c.rawB == &collider;
                                   }),
                    contacts_.end());
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (body.body_) return;
    const GroundPose pose = PoseOf(*body.gameObject());
    b2BodyDef def;
    def.type = Box2DTypeOf(body);
    def.position = pose.p;
    def.angle = pose.angle;
    def.linearDamping = std::max(body.drag, 0.0f);
    def.angularDamping = 0.5f;
    def.fixedRotation = body.freezeRotation;
    body.body_ = box2d_.world().CreateBody(&def);
    body.placed_ = pose.p;
    body.placedAngle_ = pose.angle;
    body.placedStamp_ = body.gameObject()->poseStamp();
    body.massDirty_ = true;
    bodies_.push_back(&body);
    rebuild_ = true;  // the colliders below it become its fixtures
}

void PhysicsWorld::Remove(Rigidbody& body) {
    if (!body.body_) return;
    // Its fixtures go with it; the colliders that are still on find a new home.
    for (Collider* collider : colliders_) {
        if (collider->home_ != &body) continue;
        if (collider->own_) {
            DropFixture(*collider);
        } else {
            collider->fixture_ = nullptr;
            collider->home_ = nullptr;
        }
    }
    box2d_.world().DestroyBody(body.body_);
    body.body_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
    rebuild_ = true;
}

void PhysicsWorld::QueueMove(Rigidbody& body) {
    moves_.emplace_back(&body);
}

void PhysicsWorld::AddDriver(Component& owner, PhysicsDriver& driver) {
    RemoveDriver(owner);
    drivers_.push_back(Driver{Ref<Component>(&owner), &driver});
}

void PhysicsWorld::RemoveDriver(Component& owner) {
    drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(),
                                  [&](const Driver& d) { return d.owner.get() == &owner; }),
                   drivers_.end());
}

const char* PhysicsWorld::WhyNoContact(const Collider& a, const Collider& b) {
    if (&a == &b) return "a collider cannot touch itself";
    if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled())
        return "a collider that is not active and enabled touches nothing";
    if (!a.isTrigger && !b.isTrigger) return "neither collider is a trigger";
    const Rigidbody* bodyA = a.attachedRigidbody();
    const Rigidbody* bodyB = b.attachedRigidbody();
    if (!bodyA && !bodyB) return "neither collider belongs to a Rigidbody";
    if (bodyA == bodyB) return "both colliders belong to the same Rigidbody";
    return nullptr;
}

bool PhysicsWorld::Touch(Collider& mover, Collider& volume, bool touching) {
    if (WhyNoContact(mover, volume)) return false;
    Contact* contact = Find(mover, volume);
    if (touching && !contact) {
        contacts_.push_back(Contact{&mover, &volume, &mover, &volume});
        contact = &contacts_.back();
    }
    if (contact) contact->forced = touching;
    return true;
}

PhysicsWorld::Contact* PhysicsWorld::Find(const Collider& a, const Collider& b) {
    for (Contact& c : contacts_)
        if ((c.rawA == &a && c.rawB == &b) || (c.rawA == &b && c.rawB == &a)) return &c;
    return nullptr;
}

void PhysicsWorld::PhysicsStep() {
    if (!moves_.empty()) ApplyMoves();
    const int steps = box2d_.StepsFor(engine_.deltaTime);
    for (int i = 0; i < steps; ++i) FixedStep();
}

void PhysicsWorld::ApplyMoves() {
    for (const Ref<Rigidbody>& ref : moves_) {
        Rigidbody* body = ref.get();
        if (!body) continue;
        GameObject* object = body->gameObject();
        if (object->activeInHierarchy()) {
            if (body->movePosition_) object->SetPosition(body->position_);
            if (body->moveRotation_) object->SetRotation(body->rotation_);
        }
        body->queued_ = body->movePosition_ = body->moveRotation_ = false;
    }
    moves_.clear();
}

void PhysicsWorld::FixedStep() {
    if (rebuild_) Build();
    Place();
    for (size_t i = 0; i < drivers_.size(); ++i) {
        const Driver driver = drivers_[i];  // a driver may switch others off
        if (driver.owner.get()) driver.driver->FixedStep(Box2DWorld::kStep);
    }
    box2d_.Step();
    ReadBack();
    Report();
}

void PhysicsWorld::Build() {
    rebuild_ = false;
    for (Collider* collider : colliders_) {
        Rigidbody* home = collider->attachedRigidbody();
        if (home && !home->body_) home = nullptr;
        if (collider->fixture_ && home == collider->home_) continue;
        DropFixture(*collider);
        MakeFixture(*collider);
    }
}

void PhysicsWorld::MakeFixture(Collider& collider) {
    Rigidbody* home = collider.attachedRigidbody();
    if (home && !home->body_) home = nullptr;
    collider.home_ = home;
    const GroundPose pose = PoseOf(*collider.gameObject());
    // The shape's frame on the Box2D body that carries it.
    b2Vec2 offset{collider.center.x, collider.center.z};
    float angle = 0;
    b2Body* carrier = nullptr;
    if (collider.isTrigger || !home) {
        b2BodyDef def;
        def.type = collider.isTrigger ? b2_dynamicBody : b2_staticBody;
        def.position = pose.p;
        def.angle = pose.angle;
        collider.own_ = carrier = box2d_.world().CreateBody(&def);
        collider.ownPlaced_ = pose.p;
        collider.ownAngle_ = pose.angle;
        collider.ownStamp_ = collider.gameObject()->poseStamp();
    } else {
        carrier = home->body_;
        const GroundPose frame = FrameOnBody(collider, *home);
        offset = frame.p + b2Mul(b2Rot(frame.angle), offset);
        angle = frame.angle;
        collider.madeFrame_ = frame.p;
        collider.madeFrameAngle_ = frame.angle;
        collider.frameStamp_ = collider.gameObject()->poseStamp();
        home->massDirty_ = true;
    }
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (collider.radius > 0) {
        circle.m_p = offset;
        circle.m_radius = std::max(collider.radius, b2_linearSlop);
        def.shape = &circle;
    } else {
        box.SetAsBox(BoxHalf(collider.size.x), BoxHalf(collider.size.z), offset, angle);
        def.shape = &box;
    }
    def.density = collider.isTrigger ? 0.0f : 1.0f;
    def.friction = kFriction;
    def.isSensor = collider.isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    collider.fixture_ = carrier->CreateFixture(&def);
    collider.madeCenter_ = collider.center;
    collider.madeSize_ = collider.size;
    collider.madeRadius_ = collider.radius;
    collider.madeTrigger_ = collider.isTrigger;
}

void PhysicsWorld::DropFixture(Collider& collider) {
    if (collider.own_) {
        box2d_.world().DestroyBody(collider.own_);
    } else if (collider.fixture_) {
        collider.fixture_->GetBody()->DestroyFixture(collider.fixture_);
        if (collider.home_) collider.home_->massDirty_ = true;
    }
    collider.own_ = nullptr;
    collider.fixture_ = nullptr;
    collider.home_ = nullptr;
}

// Gives Box2D the bodies' settings and the poses the game set by hand since the last step.
void PhysicsWorld::Place() {
    for (Rigidbody* body : bodies_) {
        b2Body* b = body->body_;
        const b2BodyType type = Box2DTypeOf(*body);
        if (b->GetType() != type) {
            b->SetType(type);
            body->massDirty_ = true;
        }
        if (b->IsFixedRotation() != body->freezeRotation) {
            b->SetFixedRotation(body->freezeRotation);
            body->massDirty_ = true;
        }
        b->SetLinearDamping(std::max(body->drag, 0.0f));
        if (type == b2_dynamicBody && (body->massDirty_ || body->appliedMass_ != body->mass)) {
            b->ResetMassData();
            b2MassData data;
            b->GetMassData(&data);
            const float mass = std::max(body->mass, 1e-3f);
            data.I = data.I > 0 ? data.I * (mass / data.mass) : mass * 0.25f;
            data.mass = mass;
            b->SetMassData(&data);
            body->appliedMass_ = body->mass;
            body->massDirty_ = false;
        }
        const std::uint64_t stamp = body->gameObject()->poseStamp();
        if (stamp == body->placedStamp_) continue;
        body->placedStamp_ = stamp;
        const GroundPose pose = PoseOf(*body->gameObject());
        if (Moved(pose.p, pose.angle, body->placed_, body->placedAngle_)) {
            b->SetTransform(pose.p, pose.angle);
            body->placed_ = pose.p;
            body->placedAngle_ = pose.angle;
        }
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (c.center != c.madeCenter_ || c.size != c.madeSize_ || c.radius != c.madeRadius_ ||
            c.isTrigger != c.madeTrigger_) {
            DropFixture(c);
            MakeFixture(c);
            continue;
        }
        if (!c.own_) {
            if (FrameMoved(c)) {
                DropFixture(c);
                MakeFixture(c);
            }
            continue;
        }
        const std::uint64_t stamp = c.gameObject()->poseStamp();
        if (stamp == c.ownStamp_) continue;  // the city's buildings, nearly all of them
        c.ownStamp_ = stamp;
        const GroundPose pose = PoseOf(*c.gameObject());
        if (!Moved(pose.p, pose.angle, c.ownPlaced_, c.ownAngle_)) continue;
        c.own_->SetTransform(pose.p, pose.angle);
        c.own_->SetLinearVelocity({0, 0});
        c.ownPlaced_ = pose.p;
        c.ownAngle_ = pose.angle;
    }
}

// Whether a solid collider below its body's object was moved on the body by hand: its
// fixture is then made again where it now stands.
bool PhysicsWorld::FrameMoved(Collider& c) {
    if (!c.home_ || !c.fixture_ || c.gameObject() == c.home_->gameObject()) return false;
    const std::uint64_t stamp = c.gameObject()->poseStamp();
    if (stamp == c.frameStamp_) return false;
    c.frameStamp_ = stamp;
    const GroundPose frame = FrameOnBody(c, *c.home_);
    return Moved(frame.p, frame.angle, c.madeFrame_, c.madeFrameAngle_);
}

// Carries what Box2D moved back to the objects.
void PhysicsWorld::ReadBack() {
    for (Rigidbody* body : bodies_) {
        b2Body* b = body->body_;
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->GetPosition();
        const float angle = b->GetAngle();
        const float turn = AngleApart(angle, body->placedAngle_);
        if (p == body->placed_ && turn == 0) continue;
        GameObject* object = body->gameObject();
        object->SetPosition({p.x, object->position().y, p.y});
        if (turn != 0)
            object->SetRotation(Quat::AxisAngle({0, 1, 0}, -turn * kDegreesPerRadian) *
                                object->rotation());
        body->placed_ = p;
        body->placedAngle_ = angle;
    }
}

void PhysicsWorld::OnContact(b2Fixture& a, b2Fixture& b, bool touching) {
    if (!a.IsSensor() && !b.IsSensor()) return;
    Collider* first = Box2DWorld::Owner<Collider>(a);
    Collider* second = Box2DWorld::Owner<Collider>(b);
    Contact* contact = Find(*first, *second);
    if (!contact) {
        if (!touching) return;
        // The trigger speaks first; of two triggers, the one switched on first.
        if (!first->isTrigger || (second->isTrigger && second->order_ < first->order_))
            std::swap(first, second);
        contacts_.push_back(Contact{first, second, first, second});
        contact = &contacts_.back();
    }
    contact->overlap = touching;
}

bool PhysicsWorld::CanMeet(const b2Fixture& a, const b2Fixture& b) const {
    const Collider* first = Box2DWorld::Owner<Collider>(a);
    const Collider* second = Box2DWorld::Owner<Collider>(b);
    if (a.IsSensor() || b.IsSensor()) return WhyNoContact(*first, *second) == nullptr;
    return !first->home_ || first->home_ != second->home_;
}

void PhysicsWorld::Report() {
    for (Contact& c : contacts_) {
        const bool now = c.overlap || (c.forced && !WhyNoContact(*c.rawA, *c.rawB));
        if (now != c.touching) messages_.push_back(Message{c.a, c.b, now});
        c.touching = now;
    }
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [](const Contact& c) { return !c.touching && !c.forced; }),
                    contacts_.end());
    if (!messages_.empty()) Dispatch();
}

void PhysicsWorld::Dispatch() {
    const auto deliver = [](const Ref<Collider>& to, const Ref<Collider>& from, bool enter) {
        Collider* self = to.get();
        Collider* other = from.get();
        if (!self || !other) return;
        if (enter && (!self->isActiveAndEnabled() || !other->isActiveAndEnabled())) return;
        const Rigidbody* body = self->attachedRigidbody();
        ForEachContactListener(self->gameObject(), body ? body->gameObject() : nullptr,
                               [&](Script& script) {
                                   if (enter)
                                       script.OnTriggerEnter(*other);
                                   else
                                       script.OnTriggerExit(*other);
                               });
    };
    // Messages may switch colliders off or destroy them; each is checked as it is delivered.
    for (size_t i = 0; i < messages_.size(); ++i) {
        deliver(messages_[i].a, messages_[i].b, messages_[i].enter);
        deliver(messages_[i].b, messages_[i].a, messages_[i].enter);
    }
    messages_.clear();
}

}  // namespace mobtown
