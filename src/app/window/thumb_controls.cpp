/*
 * Translates a finger on a HUD widget into the `Hands` a player would hold. ThumbControlOf
 * recognises a widget by its object's name, HeldOn turns the finger's place on its rectangle into
 * axes or buttons, and Together merges that with other sources. The functions keep no state.
 */
#include "app/window/thumb_controls.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace mobtown {

ThumbControl ThumbControlOf(const UIElement& widget) {
    // These names must match the scene's objects exactly; a renamed object stops being a thumb
    // control.
    const std::string_view name = widget.gameObject()->name();
    if (name == "Joystick") return ThumbControl::MoveStick;
    if (name == "FireButton") return ThumbControl::Fire;
    if (name == "SteeringWheel") return ThumbControl::SteeringWheel;
    if (name == "Accelerator") return ThumbControl::Accelerator;
    if (name == "Brake") return ThumbControl::Brake;
    return ThumbControl::None;
}

Hands HeldOn(ThumbControl control, const Rect& rect, Vec2 at) {
    const Vec2 middle{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // Half the shorter side counts as a full push; the floor of 1 avoids dividing by zero on an
    // empty rectangle.
    const float reach = std::max(1.0f, std::min(rect.width, rect.height) / 2);
    // The canvas's y goes up: a finger above the stick's middle pushes it forward.
    const Vec2 push{(at.x - middle.x) / reach, (at.y - middle.y) / reach};
    Hands hands;
    switch (control) {
        case ThumbControl::MoveStick: {
            // Beyond full reach only the direction counts: a push of (1.2, 1.6) has length 2 and
            // becomes (0.6, 0.8).
            const float length = std::hypot(push.x, push.y);
            hands.move = length > 1 ? push * (1 / length) : push;
            break;
        }
        case ThumbControl::Fire:
            hands.fire = true;
            break;
        case ThumbControl::SteeringWheel:
            hands.steer = std::clamp(push.x, -1.0f, 1.0f);
            break;
        case ThumbControl::Accelerator:
            hands.throttle = 1;
            break;
        case ThumbControl::Brake:
            hands.throttle = -1;
            break;
        case ThumbControl::None:
            break;
    }
    return hands;
}

Hands Together(const Hands& a, const Hands& b) {
    Hands both;
    both.move = a.move + b.move;
    // Opposite inputs cancel: throttle 1 and brake -1 give 0. Sums may leave -1..1 here.
    both.throttle = a.throttle + b.throttle;
    both.steer = a.steer + b.steer;
    both.fire = a.fire || b.fire;
    both.handbrake = a.handbrake || b.handbrake;
    return both;
}

}  // namespace mobtown
