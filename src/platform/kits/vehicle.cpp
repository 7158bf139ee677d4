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
constexpr float kBrakeDeceleration = 9;     // m/s² with the brake fully down
constexpr float kCoastRate = 0.15f;         // share of the speed lost each second off the pedals
constexpr float kReverseTopSpeed = 20;      // km/h
constexpr float kReverseShare = 0.5f;       // of the drive, going backwards
constexpr float kRolling = 0.5f;            // m/s under which the car counts as standing
constexpr float kMostTurnAcceleration = 12; // m/s² of turning that the chassis steers into
// Steering of the schemes: the arrows reach full lock in a fifth of a second, the wheel
// in a quarter, tilting follows the phone with this time constant.
constexpr float kArrowRate = 5;
constexpr float kArrowThreshold = 0.3f;
constexpr float kWheelRate = 4;
constexpr float kTiltLag = 0.2f;
constexpr float kChaseStiffness = 6;

}  // namespace

MOBTOWN_TYPE(CarController)

void CarController::Describe(Describer<CarController>& d) {
    d.ReadOnly("engineRunning", [](const CarController& c) { return c.engineRunning_; });
    MOBTOWN_FIELD(d, topSpeed);
    MOBTOWN_FIELD(d, maxEngineTorque);
    MOBTOWN_FIELD(d, highSpeedSteerSpeed);
    MOBTOWN_FIELD(d, maxSteerAngle);
    MOBTOWN_FIELD(d, highSpeedSteerAngle);
    MOBTOWN_FIELD(d, grip);
    MOBTOWN_FIELD(d, wheelBase);
    d.ReadOnly("throttle", [](const CarController& c) { return c.throttle_; });
    d.ReadOnly("steer", [](const CarController& c) { return c.steer_; });
    MOBTOWN_OP(d, StopEngine);
}

void CarController::OnEnable() {
    engineRunning_ = true;
    gameObject()->engine().GetSystem<PhysicsWorld>().AddDriver(*this, *this);
}

void CarController::OnDisable() {
    engineRunning_ = false;
    throttle_ = steer_ = 0;
    gameObject()->engine().GetSystem<PhysicsWorld>().RemoveDriver(*this);
}

void CarController::StopEngine() {
    engineRunning_ = false;
}

void CarController::FixedStep(float dt) {
    Rigidbody* body = GetComponent<Rigidbody>();
    throttle_ = engineRunning_ ? engine().input().throttle() : 0;
    steer_ = engineRunning_ ? engine().input().steer() : 0;
    if (!body || body->isKinematic) return;
    const float mass = std::max(body->mass, 1e-3f);
    const float yaw = ground::Yaw(*gameObject());
    const Vec2 forward = ground::Along(yaw);
    const Vec2 right = ground::RightOf(yaw);
    const Vec3 v3 = body->velocity();
    const Vec2 v{v3.x, v3.z};
    const float ahead = ground::Dot(v, forward);
    const float sideways = ground::Dot(v, right);

    // The tyres take out the sideways slip, as far as their grip holds.
    const float hold = std::max(grip, 0.0f) * kGravity * mass * dt;
    const float side = std::clamp(-sideways * mass, -hold, hold);
    body->AddImpulse({right.x * side, 0, right.y * side});

    // Engine, brake and reverse along the car.
    const float top = std::max(topSpeed, 0.0f) / kKmh;
    const float drive = throttle_ * std::max(maxEngineTorque, 0.0f) * kDrivePerTorque;
    float push = 0;
    if (throttle_ > 0 && ahead < -kRolling) {
        push = std::min(throttle_ * kBrakeDeceleration * mass, -ahead * mass / dt);
    } else if (throttle_ > 0) {
        push = std::min(drive, std::max(top - ahead, 0.0f) * mass / dt);
    } else if (throttle_ < 0 && ahead > kRolling) {
        push = std::max(throttle_ * kBrakeDeceleration * mass, -ahead * mass / dt);
    } else if (throttle_ < 0) {
        const float reverseTop = kReverseTopSpeed / kKmh;
        push = std::max(drive * kReverseShare, -std::max(reverseTop + ahead, 0.0f) * mass / dt);
    } else {
        push = -ahead * kCoastRate * mass;
    }
    body->AddForce({forward.x * push, 0, forward.y * push});

    // Steering narrows with speed; the car turns about its rear axle, no faster than the
    // chassis can carry the turn.
    const float speedShare =
        highSpeedSteerSpeed > 0 ? std::clamp(std::fabs(ahead) * kKmh / highSpeedSteerSpeed, 0.0f, 1.0f)
                                : 1.0f;
    const float angle =
        steer_ * (maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedShare);
    float turn = wheelBase > 0 ? ahead * std::tan(angle / ground::kDegreesPerRadian) / wheelBase : 0;
    if (std::fabs(ahead) > kRolling) {
        const float most = kMostTurnAcceleration / std::fabs(ahead);
        turn = std::clamp(turn, -most, most);
    }
    body->SetYawRate(turn * ground::kDegreesPerRadian);
}

MOBTOWN_TYPE(ChaseCamera)

void ChaseCamera::Describe(Describer<ChaseCamera>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, distance);
    MOBTOWN_FIELD(d, height);
}

void ChaseCamera::LateUpdate() {
    const CarController* car = target.get();
    if (!car || !car->gameObject()->activeInHierarchy()) return;
    const GameObject& followed = *car->gameObject();
    const float yaw = ground::Yaw(followed);
    const Vec2 back = ground::Along(yaw) * -distance;
    const Vec3 wanted = followed.position() + Vec3{back.x, height, back.y};
    GameObject* self = gameObject();
    const float share = ground::Ease(kChaseStiffness, Time::unscaledDeltaTime());
    self->SetPosition(self->position() + (wanted - self->position()) * share);
    const float ownYaw = ground::Yaw(*self);
    self->SetRotation(Quat::FromEuler({0, ownYaw + ground::DeltaAngle(ownYaw, yaw) * share, 0}));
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
    engine().input().GiveDrive(hands.throttle, steer_);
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
