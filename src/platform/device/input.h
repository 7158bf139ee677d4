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
};

class Input {
  public:
    MOBTOWN_RECORD(Input)

    // Front ends: what the hands hold from now on (axes are kept to -1..1, the stick to
    // the unit circle).
    static void Hold(const Hands& hands);
    static Hands Held();
    static void LetGo() { Hold(Hands{}); }

    // The controls on screen: what they give this frame.
    static void GiveMove(Vec2 stick, bool fire);
    static void GiveDrive(float throttle, float steer);

    // Game and kit code.
    static Vec2 move() { return {moveX_, moveY_}; }
    static bool fire() { return fire_; }
    static float throttle() { return throttle_; }
    static float steer() { return steer_; }

  private:
    static float heldMoveX_, heldMoveY_, heldThrottle_, heldSteer_;
    static bool heldFire_;
    static float moveX_, moveY_, throttle_, steer_;
    static bool fire_;
};

}  // namespace mobtown
