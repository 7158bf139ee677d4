/*
 * Keeps two separate sets of control values: what the player's hands hold, and what the on-screen
 * controls give to the game. Hold changes only the first set and the Give methods only the second,
 * so a held key has no effect on the game until a control reads Held and passes it on. Both ways
 * in limit their values.
 */
#include "platform/device/input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"

namespace mobtown {
namespace {

float Axis(float value) {
    // Clamping would let NaN through, so non-finite input becomes 0, a released axis; infinity
    // does too, not 1.
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

Vec2 Stick(Vec2 stick) {
    stick = {Axis(stick.x), Axis(stick.y)};
    const float length = std::hypot(stick.x, stick.y);
    // Shortens only sticks outside the unit circle and keeps their direction: (1, 1) has length
    // 1.41 and becomes about (0.71, 0.71).
    return length > 1 ? stick * (1 / length) : stick;
}

}  // namespace

// These starting values match the defaults that Describe registers, so change both together.
float Input::heldMoveX_ = 0, Input::heldMoveY_ = 0, Input::heldThrottle_ = 0,
      Input::heldSteer_ = 0;
bool Input::heldFire_ = false;
float Input::moveX_ = 0, Input::moveY_ = 0, Input::throttle_ = 0, Input::steer_ = 0;
bool Input::fire_ = false;

MOBTOWN_TYPE(Input)

void Input::Describe(Describer<Input>& d) {
    // Class-level, fresh with each application run; the given values read as fields.
    d.Static("heldMoveX", &Input::heldMoveX_, 0.0f);
    d.Static("heldMoveY", &Input::heldMoveY_, 0.0f);
    d.Static("heldThrottle", &Input::heldThrottle_, 0.0f);
    d.Static("heldSteer", &Input::heldSteer_, 0.0f);
    d.Static("heldFire", &Input::heldFire_, false);
    d.Static("moveX", &Input::moveX_, 0.0f);
    d.Static("moveY", &Input::moveY_, 0.0f);
    d.Static("throttle", &Input::throttle_, 0.0f);
    d.Static("steer", &Input::steer_, 0.0f);
    d.Static("fire", &Input::fire_, false);
}

void Input::Hold(const Hands& hands) {
    const Vec2 stick = Stick(hands.move);
    heldMoveX_ = stick.x;
    heldMoveY_ = stick.y;
    heldThrottle_ = Axis(hands.throttle);
    heldSteer_ = Axis(hands.steer);
    heldFire_ = hands.fire;
}

Hands Input::Held() {
    return Hands{{heldMoveX_, heldMoveY_}, heldThrottle_, heldSteer_, heldFire_};
}

// Sets the on-foot values only and leaves throttle and steer alone. They stay until the next call,
// so letting go means giving zeros.
void Input::GiveMove(Vec2 stick, bool fire) {
    stick = Stick(stick);
    moveX_ = stick.x;
    moveY_ = stick.y;
    fire_ = fire;
}

void Input::GiveDrive(float throttle, float steer) {
    throttle_ = Axis(throttle);
    steer_ = Axis(steer);
}

}  // namespace mobtown
