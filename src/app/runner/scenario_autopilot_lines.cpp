// `autopilot on|off`: the player bot takes over the sticks, pedals and buttons, or lets go.
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"

namespace mobtown {
namespace {

bool AutopilotLine(const Words& args, Action& action, std::string& error) {
    if (args.size() != 1 || (args[0].text != "on" && args[0].text != "off"))
        return (error = "expected on or off"), false;
    action = [on = args[0].text == "on"](Session& s) {
        s.SetAutopilot(on);
        return Outcome::Done();
    };
    return true;
}

}  // namespace

std::vector<LineHandler> AutopilotLines() {
    return {
        {"autopilot", LineRole::Plays, "autopilot on|off",
         "a player bot plays the level from here with the player's sticks, pedals and buttons; "
         "off lets go of them",
         AutopilotLine},
    };
}

}  // namespace mobtown
