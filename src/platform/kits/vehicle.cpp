#include "platform/kits/vehicle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/ground_plane.h"
#include "platform/ui/ui.h"

namespace mobtown {

namespace {

constexpr float kKmh = 3.6f;
constexpr float kGravity = 9.81f;
constexpr float kDrivePerTorque = 20;       // newtons at the wheels for each unit of torque
constexpr float kBrakeDeceleration = 12;    // m/s² with the brake fully down: a few car lengths
// Off the pedals the engine brakes: the car sheds this share of its speed each second,
// half of it within three seconds.
constexpr float kEngineBrakingRate = 0.25f;
constexpr float kReverseTopSpeed = 20;      // km/h
constexpr float kReverseShare = 0.5f;       // of the drive, going backwards
constexpr float kRolling = 0.5f;            // m/s under which the car counts as standing
// Under these speeds a pedal against the way the car rolls changes its direction at once:
// W from any reversing speed, S from a crawl forward (faster, it brakes first).
constexpr float kTurnaroundFromReverse = 6; // m/s, above the reverse top speed
constexpr float kTurnaroundFromForward = 1.5f;
constexpr float kMostTurnAcceleration = 14; // m/s² of turning that the chassis steers into
// The handbrake: the locked rear wheels slow the car and hold it sideways only this share
// of their grip, and the chassis turns twice as hard into the slide.
constexpr float kHandbrakeDeceleration = 7; // m/s²
constexpr float kHandbrakeGrip = 0.3f;
constexpr float kHandbrakeTurn = 2;
// Against a wall or a building the tyres give way to the scrape, and the car turns along the wall in
// about this time instead of driving on into it (nearly head on, it stops).
constexpr float kScrapeGrip = 0.2f;
constexpr float kAlongWallTime = 0.15f;     // seconds
constexpr float kHeadOn = 0.94f;            // cosine of the angle into the wall: about 20°
// Steering of the schemes: the arrows reach full lock in a fifth of a second, the wheel
// in a quarter, tilting follows the phone with this time constant.
constexpr float kArrowRate = 5;
constexpr float kArrowThreshold = 0.3f;
constexpr float kWheelRate = 4;
constexpr float kTiltLag = 0.2f;
constexpr float kChaseStiffness = 6;
// The chase camera's framing from above: the ground the picture spans top to bottom, near
// at a standstill and more for each m/s (the car stays at least 64 px long on a 720 px
// screen up to about 20 km/h); it looks this many seconds of motion ahead, but keeps the
// car this share of the span off the middle, well inside the picture. Both settle in
// about a second.
constexpr float kNearSpan = 34;            // metres: the car 95 px long at 720 px
constexpr float kSpanPerSpeed = 2.4f;      // metres for each m/s
constexpr float kSpanSpeedCap = 30;        // m/s; a faster jolt frames no wider
constexpr float kLeadTime = 1.4f;          // seconds
constexpr float kMostLead = 0.35f;
constexpr float kFramingTime = 1.2f;       // seconds

// Moves `value` towards `target` as a critically damped spring with its `pace`, settling in
// about `time` seconds: it sets off and arrives gently, whatever the frame length.
template <class T>
void Spring(T& value, T& pace, T target, float time, float dt) {
    const float omega = 2 / time, x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const T off = value - target;
    const T swing = (pace + off * omega) * dt;
    pace = (pace - swing * omega) * decay;
    value = target + (off + swing) * decay;
}

// The framing a car moving at `velocity` (ground x, z) asks for.
float SpanFor(Vec2 velocity) {
    return kNearSpan + kSpanPerSpeed * std::min(std::hypot(velocity.x, velocity.y), kSpanSpeedCap);
}

Vec2 Within(Vec2 offset, float most) {
    const float length = std::hypot(offset.x, offset.y);
    return length > most ? offset * (most / length) : offset;
}

}  // namespace

MOBTOWN_TYPE(CarController)

void CarController::Describe(Describer<CarController>& d) {
    d.ReadOnly("engineRunning", [](const CarController& c) { return c.engineRunning_; });
    MOBTOWN_FIELD_IN_RANGE(d, topSpeed, 0.0f, 1000.0f);
    MOBTOWN_FIELD_IN_RANGE(d, maxEngineTorque, 0.0f, 100000.0f);
    MOBTOWN_FIELD(d, highSpeedSteerSpeed);
    MOBTOWN_FIELD(d, maxSteerAngle);
    MOBTOWN_FIELD(d, highSpeedSteerAngle);
    MOBTOWN_FIELD(d, grip);
    MOBTOWN_FIELD(d, wheelBase);
    d.ReadOnly("throttle", [](const CarController& c) { return c.throttle_; });
    d.ReadOnly("steer", [](const CarController& c) { return c.steer_; });
    d.ReadOnly("handbrake", [](const CarController& c) { return c.handbrake_; });
    MOBTOWN_OP(d, StopEngine);
}

void CarController::OnEnable() {
    engineRunning_ = true;
    gameObject()->engine().GetSystem<PhysicsWorld>().AddDriver(*this, *this);
}

void CarController::OnDisable() {
    engineRunning_ = false;
    throttle_ = steer_ = 0;
    handbrake_ = false;
    gameObject()->engine().GetSystem<PhysicsWorld>().RemoveDriver(*this);
}

void CarController::StopEngine() {
    // The driver stays registered, so the tyres still hold and the car coasts to rest with zero
    // input.
    engineRunning_ = false;
}

namespace {

// The signed degrees from `from` to `to` (unit vectors on the ground), positive towards
// the right of `from`, as a positive yaw turns.
float TurnBetween(Vec2 from, Vec2 to) {
    const Vec2 rightOfFrom{from.y, -from.x};
    return std::atan2(ground::Dot(to, rightOfFrom), ground::Dot(to, from)) * ground::kDegreesPerRadian;
}

// The yaw rate (degrees a second) that turns a car rolling along `going` against a wall of
// normal `wall` to run along the wall; zero when it rolls away from it or into it head on.
float AlongTheWall(Vec2 going, Vec2 wall) {
    const float length = std::hypot(wall.x, wall.y);
    if (length < 1e-3f) return 0;
    wall = wall * (1 / length);
    const float into = -ground::Dot(going, wall);
    if (into <= 0 || into > kHeadOn) return 0;
    Vec2 along = going + wall * into;
    along = along * (1 / std::hypot(along.x, along.y));
    return TurnBetween(going, along) / kAlongWallTime;
}

}  // namespace

void CarController::FixedStep(float dt) {
    Rigidbody* body = GetComponent<Rigidbody>();
    throttle_ = engineRunning_ ? engine().input().throttle() : 0;
    steer_ = engineRunning_ ? engine().input().steer() : 0;
    handbrake_ = engineRunning_ && engine().input().handbrake();
    if (!body || body->isKinematic) return;
    const float mass = std::max(body->mass, 1e-3f);
    const float yaw = ground::Yaw(*gameObject());
    const Vec2 forward = ground::Along(yaw);
    const Vec2 right = ground::RightOf(yaw);
    const Vec3 v3 = body->velocity();
    const Vec2 v{v3.x, v3.z};
    float ahead = ground::Dot(v, forward);
    const float sideways = ground::Dot(v, right);
    const Vec3 wall3 = body->wallContactNormal();
    const Vec2 wall{wall3.x, wall3.z};
    const bool scraping = wall.x != 0 || wall.y != 0;

    // The tyres take out the sideways slip, as far as their grip holds.
    float gripShare = handbrake_ ? kHandbrakeGrip : 1.0f;
    if (scraping) gripShare = std::min(gripShare, kScrapeGrip);
    const float hold = std::max(grip, 0.0f) * gripShare * kGravity * mass * dt;
    const float side = std::clamp(-sideways * mass, -hold, hold);
    body->AddImpulse({right.x * side, 0, right.y * side});

    // Engine, brakes and reverse along the car, as a force that never carries it past a
    // standstill within the step.
    const float top = std::max(topSpeed, 0.0f) / kKmh;
    const float reverseTop = kReverseTopSpeed / kKmh;
    const float drive = std::max(maxEngineTorque, 0.0f) * kDrivePerTorque;
    const float toStop = -ahead * mass / dt;  // the force that stops it in this step
    const auto slowing = [&](float deceleration) {
        const float force = deceleration * mass;
        return ahead > 0 ? std::max(-force, toStop) : std::min(force, toStop);
    };
    const bool against = (throttle_ > 0 && ahead < -kRolling) || (throttle_ < 0 && ahead > kRolling);
    const float turnaround = ahead < 0 ? kTurnaroundFromReverse : kTurnaroundFromForward;
    // Braked down to a crawl it stops dead this step and backs from the next, so a foot
    // that lets go as the car stands leaves it standing.
    bool stopsHere = false;
    if (against && std::fabs(ahead) < turnaround && !handbrake_) {
        body->AddImpulse({-forward.x * ahead * mass, 0, -forward.y * ahead * mass});
        stopsHere = ahead > 0;
        ahead = 0;
    }
    float push = 0;
    if (stopsHere) {
        push = 0;
    } else if (handbrake_) {
        push = slowing(kHandbrakeDeceleration);
    } else if (throttle_ > 0 && ahead < -kRolling) {
        push = slowing(throttle_ * kBrakeDeceleration);
    } else if (throttle_ > 0) {
        push = std::min(throttle_ * drive, std::max(top - ahead, 0.0f) * mass / dt);
    } else if (throttle_ < 0 && ahead > kRolling) {
        push = slowing(-throttle_ * kBrakeDeceleration);
    } else if (throttle_ < 0) {
        push = std::max(throttle_ * drive * kReverseShare,
                        -std::max(reverseTop + ahead, 0.0f) * mass / dt);
    } else {
        push = -ahead * kEngineBrakingRate * mass;
    }
    body->AddForce({forward.x * push, 0, forward.y * push});

    // Steering narrows with speed; the car turns about its rear axle, no faster than the
    // chassis can carry the turn (harder on the handbrake).
    const float speedShare =
        highSpeedSteerSpeed > 0 ? std::clamp(std::fabs(ahead) * kKmh / highSpeedSteerSpeed, 0.0f, 1.0f)
                                : 1.0f;
    const float angle =
        steer_ * (maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedShare);
    float turn = wheelBase > 0 ? ahead * std::tan(angle / ground::kDegreesPerRadian) / wheelBase : 0;
    if (std::fabs(ahead) > kRolling) {
        const float most =
            kMostTurnAcceleration * (handbrake_ ? kHandbrakeTurn : 1.0f) / std::fabs(ahead);
        turn = std::clamp(turn, -most, most);
    }
    float yawRate = turn * ground::kDegreesPerRadian;
    // Scraping a wall, the car turns to run along it (it rolls the way it goes, nose or tail
    // first), unless the player steers away from the wall harder than that.
    if (scraping && std::fabs(ahead) > kRolling) {
        const float alongWall = AlongTheWall(ahead > 0 ? forward : forward * -1.0f, wall);
        if (alongWall != 0 && !(yawRate * alongWall < 0 && std::fabs(yawRate) > std::fabs(alongWall)))
            yawRate = alongWall;
    }
    body->SetYawRate(yawRate);
}

MOBTOWN_TYPE(ChaseCamera)

void ChaseCamera::Describe(Describer<ChaseCamera>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, distance);
    MOBTOWN_FIELD(d, height);
}

void ChaseCamera::OnEnable() {
    framed_ = nullptr;
}

void ChaseCamera::LateUpdate() {
    const CarController* car = target.get();
    if (!car || !car->gameObject()->activeInHierarchy()) return;
    const GameObject& followed = *car->gameObject();
    const float yaw = ground::Yaw(followed);
    const Vec2 back = ground::Along(yaw) * -distance;
    const Vec3 wanted = followed.position() + Vec3{back.x, height, back.y};
    GameObject* self = gameObject();
    const float dt = Time::unscaledDeltaTime();
    const float share = ground::Ease(kChaseStiffness, dt);
    self->SetPosition(self->position() + (wanted - self->position()) * share);
    const float ownYaw = ground::Yaw(*self);
    self->SetRotation(Quat::FromEuler({0, ownYaw + ground::DeltaAngle(ownYaw, yaw) * share, 0}));

    const Rigidbody* body = followed.GetComponent<Rigidbody>();
    const Vec3 moving = body ? body->velocity() : Vec3{};
    const Vec2 velocity{moving.x, moving.z};
    const float span = SpanFor(velocity);
    if (framed_ != car) {
        framed_ = car;
        span_ = span;
        lookAhead_ = Within(velocity * kLeadTime, kMostLead * span);
        spanPace_ = 0;
        lookAheadPace_ = {};
        return;
    }
    if (!(dt > 0)) return;
    Spring(span_, spanPace_, span, kFramingTime, dt);
    Spring(lookAhead_, lookAheadPace_, Within(velocity * kLeadTime, kMostLead * span_), kFramingTime, dt);
    lookAhead_ = Within(lookAhead_, kMostLead * span_);
}

MOBTOWN_TYPE(DrivingControls)

void DrivingControls::Describe(Describer<DrivingControls>&) {}

void DrivingControls::Update() {
    if (!ShownOnScreen(*this)) {
        OnDisable();
        return;
    }
    const Hands hands = engine().input().Held();
    const float dt = Time::unscaledDeltaTime();
    switch (engine().state<MobileControl>().Mode()) {
        case MobileControl::TouchButtons: {
            const float pressed = std::fabs(hands.steer) < kArrowThreshold ? 0.0f
                                  : hands.steer < 0                        ? -1.0f
                                                                           : 1.0f;
            steer_ = ground::MoveTowards(steer_, pressed, kArrowRate * dt);
            break;
        }
        case MobileControl::SteeringWheel:
            steer_ = ground::MoveTowards(steer_, hands.steer, kWheelRate * dt);
            break;
        case MobileControl::Tilt:
            steer_ += (hands.steer - steer_) * ground::Ease(1 / kTiltLag, dt);
            break;
        default:
            steer_ = hands.steer;
    }
    engine().input().GiveDrive(hands.throttle, steer_, hands.handbrake);
    giving_ = true;
}

void DrivingControls::OnDisable() {
    steer_ = 0;
    if (!giving_) return;
    giving_ = false;
    engine().input().GiveDrive(0, 0);
}

MOBTOWN_TYPE(MobileControl)

void MobileControl::Describe(Describer<MobileControl>& d) {
    d.RunField("mode", +[](Engine& e) -> int& { return e.state<MobileControl>().mode_; });
}

void MobileControl::SetMode(int mode) {
    if (mode < TouchButtons || mode > Joystick) {
        LogRunningError("MobileControl: no control mode " + std::to_string(mode));
        return;
    }
    mode_ = mode;
}

}  // namespace mobtown
