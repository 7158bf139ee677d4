#pragma once
// The HUD's thumb controls under a finger (the window's mouse held down on them): the
// on-foot stick and fire button, the steering wheel and the two pedals. A finger on one
// holds what a thumb there would: the stick pushed from its middle towards the finger,
// the wheel turned by how far the finger sits left or right of its middle, a pedal, the
// handbrake or the fire button pressed.
#include "platform/device/input.h"
#include "platform/ui/ui.h"

namespace mobtown {

enum class ThumbControl { None, MoveStick, Fire, SteeringWheel, Accelerator, Brake, Handbrake };

// Which thumb control `widget` is; None for every other widget.
ThumbControl ThumbControlOf(const UIElement& widget);
// What a finger at the canvas point `at` holds on `control`, laid out at `rect`.
Hands HeldOn(ThumbControl control, const Rect& rect, Vec2 at);
// Two hands on the controls at once (keys and a pad, a finger and keys): the axes add up,
// either one fires. `Input` keeps the sum to its limits.
Hands Together(const Hands& a, const Hands& b);

}  // namespace mobtown
