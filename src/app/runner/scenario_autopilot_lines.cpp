// `autopilot on|keys|off`: the player bot takes over the sticks, pedals and buttons (or
// the keys), or lets go.
#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_session.h"

namespace mobtown {
namespace {

bool AutopilotLine(const Words& args, Action& action, std::string& error) {
    const std::string mode = args.size() == 1 ? args[0].text : std::string();
    if (mode != "on" && mode != "keys" && mode != "off")
        return (error = "expected on, keys or off"), false;
    action = [mode](Session& s) {
        s.SetAutopilot(mode != "off",
                       mode == "keys" ? Autopilot::HandsOf::Keys : Autopilot::HandsOf::Thumbs);
        return Outcome::Done();
    };
    return true;
}

}  // namespace

std::vector<LineHandler> AutopilotLines() {
    return {
        {"autopilot", LineRole::Plays, "autopilot on|keys|off",
         "a player bot plays the level from here with the player's sticks, pedals and buttons; "
         "keys plays with a person's hands at a keyboard (keys on or off, at most eight "
         "changes a second, each decision 0.25 s late); off lets go of them",
         AutopilotLine},
    };
}

}  // namespace mobtown
