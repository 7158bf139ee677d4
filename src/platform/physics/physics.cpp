#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/describe.h"
#include "platform/physics/box2d_world.h"

namespace mobtown {

// A Rigidbody in the world: its Box2D body and where the last step left it, to see hand
// moves.
struct BodyRow {
    Rigidbody* owner;
    b2Body* body;
    b2Vec2 placed;
    float placedAngle;
    std::uint64_t placedStamp;  // the object's pose stamp when it was last placed
    // A kinematic body: where its object stood at the frame before, and its pace since.
    b2Vec2 handFrom;
    std::uint64_t handStamp;
    b2Vec2 handVelocity{0, 0};
    float appliedMass = -1;
    bool massDirty = true;
};

// A collider switched on. Its fixture is on its body's Box2D body (solid), on a dynamic
// sensor carrier of its own (a trigger of a body, which so meets kinematic and fixed
// colliders too and follows its object), or, for a collider without a Rigidbody, on the
// world's one carrier of such colliders: fixed for the solid ones, dynamic for triggers.
struct ColliderRow {
    Collider* owner;
    std::uint64_t order;  // when it was switched on, for the order of messages
    b2Fixture* fixture = nullptr;
    b2Body* own = nullptr;
    BodyId home{};
    // Where its object stood when the fixture was laid, unless it is on its body's.
    b2Vec2 ownPlaced{0, 0};
    float ownAngle = 0;
    std::uint64_t ownStamp = 0;
    // A solid one below its body's object: where it stood on the body when made.
    b2Vec2 madeFrame{0, 0};
    float madeFrameAngle = 0;
    std::uint64_t frameStamp = 0;
    // The shape as the fixture was made, to see changes.
    Vec3 madeCenter{}, madeSize{};
    float madeRadius = 0;
    bool madeTrigger = false;
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
// Smaller hand moves than these are the rounding of poses written back, not moves.
constexpr float kMovedMetres = 1e-3f;
constexpr float kMovedRadians = 1e-4f;
constexpr float kFriction = 0.3f;
// Faster than this a hand move is a placing (a car set down elsewhere), not a drive.
constexpr float kFastestHandMove = 300;  // m/s

// Where an object stands on the ground plane, as Box2D sees it: (x, z), and the turn that
// carries Box2D's x axis (the world's x) onto the object's own x axis.
struct GroundPose {
    b2Vec2 p;
    float angle;
};

GroundPose PoseOf(const GameObject& object) {
    const GameObject::Pose world = object.pose();
    // The angle runs against the yaw about y: a yaw of 90 degrees carries the x axis to (0, 0,
    // -1), which is -90 degrees here. Code that passes turns between the two sides therefore
    // changes the sign.
    const Vec3 xAxis = world.rotation.Rotate({1, 0, 0});
    return {{world.position.x, world.position.z}, std::atan2(xAxis.z, xAxis.x)};
}

// The signed difference within half a turn, so 359 degrees against 1 degree is -2 and not 358.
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
    // b2MulT turns the offset back by the body's angle. With the body at 90 degrees, a collider 2
    // m from it along the world's z lies at (2, 0) in the body's frame.
    return {b2MulT(b2Rot(base.angle), pose.p - base.p), pose.angle - base.angle};
}

// The body a collider's fixture goes on: that of its Rigidbody, while it is in the world.
BodyId HomeOf(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return body ? body->handle() : BodyId{};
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

PhysicsWorld& Rigidbody::World() const {
    return gameObject()->engine().GetSystem<PhysicsWorld>();
}

void Rigidbody::MovePosition(Vec3 position) {
    World().MovePosition(*this, position);
}

void Rigidbody::MoveRotation(Quat rotation) {
    World().MoveRotation(*this, rotation);
}

Vec3 Rigidbody::velocity() const {
    return body_ ? World().Velocity(body_) : Vec3{};
}

float Rigidbody::speed() const {
    const Vec3 v = velocity();
    return std::hypot(v.x, v.z);
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (body_) World().SetVelocity(body_, velocity);
}

float Rigidbody::yawRate() const {
    return body_ ? World().YawRate(body_) : 0;
}

void Rigidbody::SetYawRate(float degreesPerSecond) {
    if (body_) World().SetYawRate(body_, degreesPerSecond);
}

void Rigidbody::AddForce(Vec3 force) {
    if (body_) World().AddForce(body_, force);
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    if (body_) World().AddImpulse(body_, impulse);
}

Vec3 Rigidbody::wallContactNormal() const {
    return body_ ? World().WallContactNormal(body_) : Vec3{};
}

void Rigidbody::OnActivated() {
    if (!body_) body_ = World().Add(*this);
}

void Rigidbody::OnDeactivated() {
    World().Remove(std::exchange(body_, BodyId{}));
}

// ---- Collider ----

MOBTOWN_TYPE(Collider)

void Collider::Describe(Describer<Collider>& d) {
    MOBTOWN_FIELD(d, isTrigger);
    MOBTOWN_FIELD(d, center);
    MOBTOWN_FIELD(d, size);
    MOBTOWN_FIELD_IN_RANGE(d, radius, 0.0f, 1000.0f);
    d.Faults(&Collider::Faults);
}

// Box2D aborts on a box some 1e20 m across and pushes bodies about oddly long before.
std::vector<std::string> Collider::Faults() const {
    std::vector<std::string> faults;
    for (const auto& [name, v] : {std::pair{"size", size}, std::pair{"center", center}})
        if (!(std::abs(v.x) <= kFarthestShape && std::abs(v.y) <= kFarthestShape &&
              std::abs(v.z) <= kFarthestShape))
            faults.push_back(std::string(name) + ": " + ShortNumber(v.x) + ", " +
                             ShortNumber(v.y) + ", " + ShortNumber(v.z) + " reaches beyond the " +
                             ShortNumber(kFarthestShape) + " m a collider may");
    return faults;
}

// The nearest Rigidbody counts, starting with the collider's own object and going up through its
// parents.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* at = gameObject(); at; at = at->parent())
        if (Rigidbody* body = at->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::OnEnabledChanged(bool now) {
    if (now == bool(row_)) return;
    PhysicsWorld& world = gameObject()->engine().GetSystem<PhysicsWorld>();
    if (now)
        row_ = world.Add(*this);
    else
        world.Remove(std::exchange(row_, ColliderId{}));
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), simulation_(std::make_unique<Box2DWorld>()) {
    moves_.reserve(64);
    contacts_.reserve(64);
    messages_.reserve(64);
    simulation_->onContact = [this](b2Fixture& a, b2Fixture& b, bool touching) {
        OnContact(Box2DWorld::RowOf<ColliderRow>(a), Box2DWorld::RowOf<ColliderRow>(b),
                  a.IsSensor() || b.IsSensor(), touching);
    };
    simulation_->canMeet = [this](const b2Fixture& a, const b2Fixture& b) {
        return CanMeet(Box2DWorld::RowOf<ColliderRow>(a), Box2DWorld::RowOf<ColliderRow>(b),
                       a.IsSensor() || b.IsSensor());
    };
}

PhysicsWorld::~PhysicsWorld() {
    // The Box2D world goes with its bodies; the components' handles find nothing after this.
    simulation_->onContact = nullptr;
}

ColliderId PhysicsWorld::Add(Collider& collider) {
    rebuild_ = true;
    return colliders_.Add(ColliderRow{&collider, nextOrder_++});
}

void PhysicsWorld::Remove(ColliderId id) {
    ColliderRow* row = colliders_.Find(id);
    if (!row) return;
    const Collider* collider = row->owner;
    DropFixture(*row);
    colliders_.Drop(id);
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& c) {
                                       return c.rawA == collider || c.rawB == collider;
                                   }),
                    contacts_.end());
}

const Collider* PhysicsWorld::ColliderOf(ColliderId id) const {
    const ColliderRow* row = colliders_.Find(id);
    return row ? row->owner : nullptr;
}

BodyId PhysicsWorld::Add(Rigidbody& body) {
    const GroundPose pose = PoseOf(*body.gameObject());
    b2BodyDef def;
    def.type = Box2DTypeOf(body);
    def.position = pose.p;
    def.angle = pose.angle;
    def.linearDamping = std::max(body.drag, 0.0f);
    def.angularDamping = 0.5f;
    def.fixedRotation = body.freezeRotation;
    b2Body* made = simulation_->world().CreateBody(&def);
    rebuild_ = true;  // the colliders below it become its fixtures
    const std::uint64_t stamp = body.gameObject()->poseStamp();
    return bodies_.Add(BodyRow{&body, made, pose.p, pose.angle, stamp, pose.p, stamp});
}

void PhysicsWorld::Remove(BodyId id) {
    BodyRow* row = bodies_.Find(id);
    if (!row) return;
    // Its fixtures go with it; the colliders that are still on find a new home.
    for (ColliderRow& collider : colliders_.rows()) {
        if (collider.home != id) continue;
        if (collider.own) {
            DropFixture(collider);
        } else {
            collider.fixture = nullptr;
            collider.home = {};
        }
    }
    simulation_->world().DestroyBody(row->body);
    bodies_.Drop(id);
    rebuild_ = true;
}

PhysicsWorld::Move& PhysicsWorld::MoveOf(Rigidbody& body) {
    for (Move& move : moves_)
        if (move.body.get() == &body) return move;
    moves_.push_back(Move{Ref<Rigidbody>(&body)});
    return moves_.back();
}

void PhysicsWorld::MovePosition(Rigidbody& body, Vec3 position) {
    Move& move = MoveOf(body);
    move.position = true;
    move.to = position;
}

void PhysicsWorld::MoveRotation(Rigidbody& body, Quat rotation) {
    Move& move = MoveOf(body);
    move.rotation = true;
    move.turn = rotation;
}

Vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRow* row = bodies_.Find(id);
    if (row && row->owner->isKinematic) return {row->handVelocity.x, 0, row->handVelocity.y};
    if (!row || row->body->GetType() != b2_dynamicBody) return {};
    const b2Vec2 v = row->body->GetLinearVelocity();
    return {v.x, 0, v.y};
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
    if (BodyRow* row = bodies_.Find(id)) row->body->SetLinearVelocity({velocity.x, velocity.z});
}

float PhysicsWorld::YawRate(BodyId id) const {
    const BodyRow* row = bodies_.Find(id);
    if (!row || row->owner->isKinematic || row->body->GetType() != b2_dynamicBody) return 0;
    return -row->body->GetAngularVelocity() * kDegreesPerRadian;
}

void PhysicsWorld::SetYawRate(BodyId id, float degreesPerSecond) {
    if (BodyRow* row = bodies_.Find(id))
        row->body->SetAngularVelocity(-degreesPerSecond / kDegreesPerRadian);
}

void PhysicsWorld::AddForce(BodyId id, Vec3 force) {
    if (BodyRow* row = bodies_.Find(id)) row->body->ApplyForceToCenter({force.x, force.z}, true);
}

void PhysicsWorld::AddImpulse(BodyId id, Vec3 impulse) {
    if (BodyRow* row = bodies_.Find(id))
        row->body->ApplyLinearImpulseToCenter({impulse.x, impulse.z}, true);
}

Vec3 PhysicsWorld::WallContactNormal(BodyId id) const {
    const BodyRow* row = bodies_.Find(id);
    if (!row) return {};
    b2Vec2 sum{0, 0};
    int touching = 0;
    for (const b2ContactEdge* edge = row->body->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        const bool first = contact->GetFixtureA()->GetBody() == row->body;
        const b2Fixture& other = first ? *contact->GetFixtureB() : *contact->GetFixtureA();
        const ColliderRow* wall = colliders_.Find(Box2DWorld::RowOf<ColliderRow>(other));
        if (!contact->IsTouching() || !contact->IsEnabled() || other.IsSensor() || !wall ||
            wall->home)
            continue;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // Box2D's normal points from fixture A to fixture B.
        sum += first ? -manifold.normal : manifold.normal;
        ++touching;
    }
    if (touching == 0) return {};
    return {sum.x / touching, 0, sum.y / touching};
}

void PhysicsWorld::AddDriver(Component& owner, PhysicsDriver& driver) {
    // Removing an earlier entry first keeps an owner from being driven twice in a step.
    RemoveDriver(owner);
    drivers_.push_back(Driver{Ref<Component>(&owner), &driver});
}

void PhysicsWorld::RemoveDriver(Component& owner) {
    drivers_.erase(std::remove_if(drivers_.begin(), drivers_.end(),
                                  [&](const Driver& d) { return d.owner.get() == &owner; }),
                   drivers_.end());
}

// Gives the first rule the pair breaks, or null when it may touch. Missing bodies are tested
// before the comparison, since two null bodies would otherwise pass for the same one.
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

// Sets a contact by hand, whether or not the shapes overlap; scripts hear of it at the next fixed
// step. Passing false withdraws just the forced part: a pair that really overlaps goes on
// touching.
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

// The order of the pair does not matter. The pointer leads into `contacts_` and holds only until
// that vector changes.
PhysicsWorld::Contact* PhysicsWorld::Find(const Collider& a, const Collider& b) {
    for (Contact& c : contacts_)
        if ((c.rawA == &a && c.rawB == &b) || (c.rawA == &b && c.rawB == &a)) return &c;
    return nullptr;
}

void PhysicsWorld::PhysicsStep() {
    if (!moves_.empty()) ApplyMoves();
    TrackHandMoves();
    lastFrameTime_ = engine_.deltaTime;
    const int steps = simulation_->StepsFor(engine_.deltaTime);
    for (int i = 0; i < steps; ++i) FixedStep();
}

void PhysicsWorld::ApplyMoves() {
    for (const Move& move : moves_) {
        Rigidbody* body = move.body.get();
        if (!body) continue;
        GameObject* object = body->gameObject();
        if (object->activeInHierarchy()) {
            if (move.position) object->SetPosition(move.to);
            if (move.rotation) object->SetRotation(move.turn);
        }
    }
    moves_.clear();
}

// A kinematic body is carried by the game between physics steps (a traffic car by its
// kit's Update): what it was carried since the last frame, over the time that frame's
// Update moved it by, is its pace. Counting fixed steps instead would not do: a frame
// owes none, one or two of them.
void PhysicsWorld::TrackHandMoves() {
    const PoseReading reading;
    // Every body is followed, so one made kinematic a moment ago starts from where it was.
    for (BodyRow& row : bodies_.rows()) {
        const std::uint64_t stamp = row.owner->gameObject()->poseStamp();
        if (stamp == row.handStamp) {
            row.handVelocity = {0, 0};
            continue;
        }
        row.handStamp = stamp;
        const b2Vec2 at = PoseOf(*row.owner->gameObject()).p;
        b2Vec2 pace = at - row.handFrom;
        row.handFrom = at;
        if (row.owner->isKinematic && lastFrameTime_ > 0 &&
            pace.Length() <= kFastestHandMove * lastFrameTime_)
            pace *= 1 / lastFrameTime_;
        else
            pace = {0, 0};
        row.handVelocity = pace;
    }
}

void PhysicsWorld::FixedStep() {
    if (rebuild_) Build();
    Place();
    for (size_t i = 0; i < drivers_.size(); ++i) {
        const Driver driver = drivers_[i];  // a driver may switch others off
        if (driver.owner.get()) driver.driver->FixedStep(Box2DWorld::kStep);
    }
    simulation_->Step();
    ReadBack();
    Report();
}

void PhysicsWorld::Build() {
    rebuild_ = false;
    for (ColliderRow& row : colliders_.rows()) {
        if (row.fixture && HomeOf(*row.owner) == row.home) continue;
        DropFixture(row);
        MakeFixture(row);
    }
}

void PhysicsWorld::MakeFixture(ColliderRow& row) {
    const Collider& collider = *row.owner;
    const BodyId homeId = HomeOf(collider);
    BodyRow* home = bodies_.Find(homeId);
    row.home = home ? homeId : BodyId{};
    const GroundPose pose = PoseOf(*collider.gameObject());
    // The shape's frame on the Box2D body that carries it.
    b2Vec2 offset{collider.center.x, collider.center.z};
    float angle = 0;
    b2Body* carrier = nullptr;
    if (!home) {
        // Laid where it stands on the world's carrier, which never moves.
        carrier = FixedCarrier(collider.isTrigger);
        offset = pose.p + b2Mul(b2Rot(pose.angle), offset);
        angle = pose.angle;
    } else if (collider.isTrigger) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = pose.p;
        def.angle = pose.angle;
        row.own = carrier = simulation_->world().CreateBody(&def);
    } else {
        carrier = home->body;
        const GroundPose frame = FrameOnBody(collider, *home->owner);
        offset = frame.p + b2Mul(b2Rot(frame.angle), offset);
        angle = frame.angle;
        row.madeFrame = frame.p;
        row.madeFrameAngle = frame.angle;
        row.frameStamp = collider.gameObject()->poseStamp();
        home->massDirty = true;
    }
    if (!home || row.own) {
        row.ownPlaced = pose.p;
        row.ownAngle = pose.angle;
        row.ownStamp = collider.gameObject()->poseStamp();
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
    def.userData = Box2DWorld::UserData(colliders_.HandleOf(row));
    row.fixture = carrier->CreateFixture(&def);
    row.madeCenter = collider.center;
    row.madeSize = collider.size;
    row.madeRadius = collider.radius;
    row.madeTrigger = collider.isTrigger;
}

b2Body* PhysicsWorld::FixedCarrier(bool triggers) {
    b2Body*& carrier = triggers ? fixedTriggers_ : fixedSolids_;
    if (!carrier) {
        b2BodyDef def;
        def.type = triggers ? b2_dynamicBody : b2_staticBody;
        carrier = simulation_->world().CreateBody(&def);
    }
    return carrier;
}

void PhysicsWorld::DropFixture(ColliderRow& row) {
    if (row.own) {
        simulation_->world().DestroyBody(row.own);
    } else if (row.fixture) {
        row.fixture->GetBody()->DestroyFixture(row.fixture);
        if (BodyRow* home = bodies_.Find(row.home)) home->massDirty = true;
    }
    row.own = nullptr;
    row.fixture = nullptr;
    row.home = {};
}

// Gives Box2D the bodies' settings and the poses the game set by hand since the last step.
void PhysicsWorld::Place() {
    const PoseReading reading;  // nothing here moves an object
    for (BodyRow& row : bodies_.rows()) {
        const Rigidbody& body = *row.owner;
        b2Body* b = row.body;
        const b2BodyType type = Box2DTypeOf(body);
        if (b->GetType() != type) {
            b->SetType(type);
            row.massDirty = true;
        }
        if (b->IsFixedRotation() != body.freezeRotation) {
            b->SetFixedRotation(body.freezeRotation);
            row.massDirty = true;
        }
        b->SetLinearDamping(std::max(body.drag, 0.0f));
        if (type == b2_dynamicBody && (row.massDirty || row.appliedMass != body.mass)) {
            b->ResetMassData();
            b2MassData data;
            b->GetMassData(&data);
            const float mass = std::max(body.mass, 1e-3f);
            data.I = data.I > 0 ? data.I * (mass / data.mass) : mass * 0.25f;
            data.mass = mass;
            b->SetMassData(&data);
            row.appliedMass = body.mass;
            row.massDirty = false;
        }
        const std::uint64_t stamp = body.gameObject()->poseStamp();
        if (stamp == row.placedStamp) continue;
        row.placedStamp = stamp;
        const GroundPose pose = PoseOf(*body.gameObject());
        if (Moved(pose.p, pose.angle, row.placed, row.placedAngle)) {
            b->SetTransform(pose.p, pose.angle);
            row.placed = pose.p;
            row.placedAngle = pose.angle;
        }
    }
    for (ColliderRow& row : colliders_.rows()) {
        const Collider& c = *row.owner;
        if (c.center != row.madeCenter || c.size != row.madeSize || c.radius != row.madeRadius ||
            c.isTrigger != row.madeTrigger) {
            DropFixture(row);
            MakeFixture(row);
            continue;
        }
        if (row.home && !row.own) {
            if (FrameMoved(row)) {
                DropFixture(row);
                MakeFixture(row);
            }
            continue;
        }
        const std::uint64_t stamp = c.gameObject()->poseStamp();
        if (stamp == row.ownStamp) continue;  // the city's buildings, nearly all of them
        row.ownStamp = stamp;
        const GroundPose pose = PoseOf(*c.gameObject());
        if (!Moved(pose.p, pose.angle, row.ownPlaced, row.ownAngle)) continue;
        if (!row.own) {
            // A fixed collider moved by hand is laid again where it now stands.
            DropFixture(row);
            MakeFixture(row);
            continue;
        }
        row.own->SetTransform(pose.p, pose.angle);
        row.own->SetLinearVelocity({0, 0});
        row.ownPlaced = pose.p;
        row.ownAngle = pose.angle;
    }
}

// Whether a solid collider below its body's object was moved on the body by hand: its
// fixture is then made again where it now stands.
bool PhysicsWorld::FrameMoved(ColliderRow& row) {
    const BodyRow* home = bodies_.Find(row.home);
    const GameObject* object = row.owner->gameObject();
    if (!home || !row.fixture || object == home->owner->gameObject()) return false;
    const std::uint64_t stamp = object->poseStamp();
    if (stamp == row.frameStamp) return false;
    row.frameStamp = stamp;
    const GroundPose frame = FrameOnBody(*row.owner, *home->owner);
    return Moved(frame.p, frame.angle, row.madeFrame, row.madeFrameAngle);
}

// Carries what Box2D moved back to the objects.
void PhysicsWorld::ReadBack() {
    for (BodyRow& row : bodies_.rows()) {
        b2Body* b = row.body;
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->GetPosition();
        const float angle = b->GetAngle();
        const float turn = AngleApart(angle, row.placedAngle);
        if (p == row.placed && turn == 0) continue;
        GameObject* object = row.owner->gameObject();
        object->SetPosition({p.x, object->position().y, p.y});
        if (turn != 0)
            object->SetRotation(Quat::AxisAngle({0, 1, 0}, -turn * kDegreesPerRadian) *
                                object->rotation());
        row.placed = p;
        row.placedAngle = angle;
    }
}

void PhysicsWorld::OnContact(ColliderId a, ColliderId b, bool sensor, bool touching) {
    if (!sensor) return;
    const ColliderRow* rowA = colliders_.Find(a);
    const ColliderRow* rowB = colliders_.Find(b);
    if (!rowA || !rowB) return;
    Collider* first = rowA->owner;
    Collider* second = rowB->owner;
    Contact* contact = Find(*first, *second);
    if (!contact) {
        if (!touching) return;
        // The trigger speaks first; of two triggers, the one switched on first.
        if (!first->isTrigger || (second->isTrigger && rowB->order < rowA->order))
            std::swap(first, second);
        contacts_.push_back(Contact{first, second, first, second});
        contact = &contacts_.back();
    }
    contact->overlap = touching;
}

bool PhysicsWorld::CanMeet(ColliderId a, ColliderId b, bool sensor) const {
    const ColliderRow* first = colliders_.Find(a);
    const ColliderRow* second = colliders_.Find(b);
    if (!first || !second) return false;
    if (sensor) return WhyNoContact(*first->owner, *second->owner) == nullptr;
    return !first->home || first->home != second->home;
}

void PhysicsWorld::Report() {
    for (Contact& c : contacts_) {
        // A forced contact ends by itself once the pair breaks a rule, for instance when one
        // collider is switched off.
        const bool now = c.overlap || (c.forced && !WhyNoContact(*c.rawA, *c.rawB));
        if (now != c.touching) messages_.push_back(Message{c.a, c.b, now});
        c.touching = now;
    }
    // A forced pair that may not touch at present stays listed and enters once the rules allow it.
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
        // An enter needs both colliders on. An exit is delivered even if one has been switched off
        // meanwhile, so scripts can undo what the enter began.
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
        // Both sides are told, and the first collider of the contact hears first.
        deliver(messages_[i].a, messages_[i].b, messages_[i].enter);
        deliver(messages_[i].b, messages_[i].a, messages_[i].enter);
    }
    messages_.clear();
}

}  // namespace mobtown
