#pragma once
// The lines of the scenario language that come with the runner, by concern; the handler
// table starts with them, in this order.
#include <vector>

#include "app/scenario_lines.h"

namespace mobtown {

std::vector<LineHandler> SetUpLines();   // device, seed, clock set, prefs, start
std::vector<LineHandler> TimeLines();    // wait, frames, until, clock jumps, restart...
std::vector<LineHandler> PlayerLines();  // click, press, slide, type, drag, enter, kill, call, let
std::vector<LineHandler> ExpectLines();  // expect ...

}  // namespace mobtown
