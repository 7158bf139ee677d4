#pragma once
// The player's sticks, pedals and buttons. Every front end (the window's keys, mouse and
// pad, the runner's `input` lines, the autopilot) reports what the player's hands hold;
// the controls on screen turn that into this frame's values the way the control scheme
// in force would, and only while they are on screen; game and kit code read those
// values. A control that goes off screen lets go of what it was giving.
#include "platform/core/math.h"
#include "platform/core/type_info.h"

namespace mobtown {

// What the hands hold, each axis -1..1.
struct Hands {
    Vec2 move;           // the on-foot stick: x to the right, y forward
    float throttle = 0;  // above 0 the accelerator, below 0 the brake (then reverse)
    float steer = 0;     // below 0 to the left
    bool fire = false;
    bool handbrake = false;  // at the wheel: the rear wheels locked
};

class Input {
  public:
    MOBTOWN_RECORD(Input)

    // Front ends: what the hands hold from now on (axes are kept to -1..1, the stick to
    // the unit circle).
    void Hold(const Hands& hands);
    Hands Held() const;
    void LetGo() { Hold(Hands{}); }

    // The controls on screen: what they give this frame.
    void GiveMove(Vec2 stick, bool fire);
    void GiveDrive(float throttle, float steer, bool handbrake = false);

    // Game and kit code.
    Vec2 move() const { return {moveX_, moveY_}; }
    bool fire() const { return fire_; }
    float throttle() const { return throttle_; }
    float steer() const { return steer_; }
    bool handbrake() const { return handbrake_; }

  private:
    float heldMoveX_ = 0, heldMoveY_ = 0, heldThrottle_ = 0, heldSteer_ = 0;
    bool heldFire_ = false, heldHandbrake_ = false;
    float moveX_ = 0, moveY_ = 0, throttle_ = 0, steer_ = 0;
    bool fire_ = false, handbrake_ = false;
};

}  // namespace mobtown
