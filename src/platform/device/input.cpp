/*
 * Keeps two separate sets of control values: what the hands hold, written by Hold, and what the
 * game reads, written by GiveMove and GiveDrive. Nothing here copies one to the other; that is
 * left to the callers. These methods bring axes into range as they store them, and each set keeps
 * its values until the next write.
 */
#include "platform/device/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/engine.h"

namespace mobtown {
namespace {

float Axis(float value) {
    // Clamping would let a NaN through, so non-finite values become 0, infinities included.
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

Vec2 Stick(Vec2 stick) {
    stick = {Axis(stick.x), Axis(stick.y)};
    const float length = std::hypot(stick.x, stick.y);
    // Only a stick outside the unit circle is shortened, keeping its direction: (1, 1) becomes
    // about (0.71, 0.71), while (0.3, 0.4) stays as it is.
    return length > 1 ? stick * (1 / length) : stick;
}

}  // namespace

MOBTOWN_TYPE(Input)

void Input::Describe(Describer<Input>& d) {
    // Each engine's own, fresh when it starts; the given values read as fields.
    d.RunField("heldMoveX", +[](Engine& e) -> float& { return e.input().heldMoveX_; });
    d.RunField("heldMoveY", +[](Engine& e) -> float& { return e.input().heldMoveY_; });
    d.RunField("heldThrottle", +[](Engine& e) -> float& { return e.input().heldThrottle_; });
    d.RunField("heldSteer", +[](Engine& e) -> float& { return e.input().heldSteer_; });
    d.RunField("heldFire", +[](Engine& e) -> bool& { return e.input().heldFire_; });
    d.RunField("heldHandbrake", +[](Engine& e) -> bool& { return e.input().heldHandbrake_; });
    d.RunField("moveX", +[](Engine& e) -> float& { return e.input().moveX_; });
    d.RunField("moveY", +[](Engine& e) -> float& { return e.input().moveY_; });
    d.RunField("throttle", +[](Engine& e) -> float& { return e.input().throttle_; });
    d.RunField("steer", +[](Engine& e) -> float& { return e.input().steer_; });
    d.RunField("fire", +[](Engine& e) -> bool& { return e.input().fire_; });
    d.RunField("handbrake", +[](Engine& e) -> bool& { return e.input().handbrake_; });
}

void Input::Hold(const Hands& hands) {
    const Vec2 stick = Stick(hands.move);
    heldMoveX_ = stick.x;
    heldMoveY_ = stick.y;
    heldThrottle_ = Axis(hands.throttle);
    heldSteer_ = Axis(hands.steer);
    heldFire_ = hands.fire;
    heldHandbrake_ = hands.handbrake;
}

Hands Input::Held() const {
    return Hands{{heldMoveX_, heldMoveY_}, heldThrottle_, heldSteer_, heldFire_, heldHandbrake_};
}

// Leaves the driving values untouched, as GiveDrive does the walking ones, so letting go takes a
// call with zeros.
void Input::GiveMove(Vec2 stick, bool fire) {
    stick = Stick(stick);
    moveX_ = stick.x;
    moveY_ = stick.y;
    fire_ = fire;
}

void Input::GiveDrive(float throttle, float steer, bool handbrake) {
    throttle_ = Axis(throttle);
    steer_ = Axis(steer);
    handbrake_ = handbrake;
}

}  // namespace mobtown
