// Lines that work the player's sticks, pedals and buttons. They hold until changed, and
// reach the game through the controls on screen, as the player's hands would.
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"
#include "app/runner/scenario_values.h"
#include "platform/device/input.h"

namespace mobtown {
namespace {

// Two numbers from -1 to 1.
bool TwoAxes(const Words& args, const char* what, float& a, float& b, std::string& error) {
    // Both limits are valid, and a number past them is refused rather than clamped: 1 passes, 1.01
    // does not. `a` and `b` are written only on success.
    if (args.size() != 2) return (error = std::string("expected ") + what), false;
    auto first = ParseNumber(args[0].text), second = ParseNumber(args[1].text);
    if (!first || !second || std::abs(*first) > 1 || std::abs(*second) > 1)
        return (error = std::string("expected ") + what + ", each from -1 to 1"), false;
    a = static_cast<float>(*first);
    b = static_cast<float>(*second);
    return true;
}

bool Move(const Words& args, Action& action, std::string& error) {
    float x = 0, y = 0;
    if (!TwoAxes(args, "X Y", x, y, error)) return false;
    action = [x, y](Session& s) {
        // Starts from what is held now and replaces only the stick, because Hold is given the
        // whole set of controls. After `input fire on`, `input move 0 1` thus passes the pressed
        // fire button along; starting from empty Hands would drop it.
        Hands hands = s.engine().input().Held();
        hands.move = {x, y};
        s.engine().input().Hold(hands);
        return Outcome::Done();
    };
    return true;
}

// Pedals and steering are set together, so a line that changes one must repeat the other: `input
// drive 1 0` followed by `input drive 0 0.5` steers but takes the throttle back to 0.
bool Drive(const Words& args, Action& action, std::string& error) {
    float throttle = 0, steer = 0;
    if (!TwoAxes(args, "THROTTLE STEER", throttle, steer, error)) return false;
    action = [throttle, steer](Session& s) {
        Hands hands = s.engine().input().Held();
        hands.throttle = throttle;
        hands.steer = steer;
        s.engine().input().Hold(hands);
        return Outcome::Done();
    };
    return true;
}

// A button held down ("on") or let go ("off"): which one, `button` says.
bool Button(const Words& args, Action& action, std::string& error, bool Hands::*button) {
    if (args.size() != 1 || args[0].quoted || (args[0].text != "on" && args[0].text != "off"))
        return (error = "expected on or off"), false;
    // The word becomes a flag now, since the action may run after `args` is gone. The member
    // pointer picks which button of the held set changes; the others keep their state.
    action = [down = args[0].text == "on", button](Session& s) {
        Hands hands = s.engine().input().Held();
        hands.*button = down;
        s.engine().input().Hold(hands);
        return Outcome::Done();
    };
    return true;
}

// Fixes the button, leaving the three parameters that LineHandler::parse passes.
bool Fire(const Words& args, Action& action, std::string& error) {
    return Button(args, action, error, &Hands::fire);
}

bool Handbrake(const Words& args, Action& action, std::string& error) {
    return Button(args, action, error, &Hands::handbrake);
}

}  // namespace

std::vector<LineHandler> InputLines() {
    const LineRole plays = LineRole::Plays;
    return {
        {"input move", plays, "input move X Y",
         "the on-foot stick, X right and Y forward (-1..1), held until changed", Move},
        {"input drive", plays, "input drive THROTTLE STEER",
         "the pedals (below 0 brakes, then reverses) and steering (-1..1), held until changed",
         Drive},
        {"input fire", plays, "input fire on|off", "the fire button held down or let go", Fire},
        {"input handbrake", plays, "input handbrake on|off",
         "the handbrake pulled or let go (at the wheel)", Handbrake},
    };
}

}  // namespace mobtown
