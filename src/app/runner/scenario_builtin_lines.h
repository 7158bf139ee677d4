#pragma once
// The lines of the scenario language, by concern; the handler table in
// scenario_lines.cpp lists them, in this order.
#include <vector>

#include "app/runner/scenario_lines.h"

namespace mobtown {

class Engine;

std::vector<LineHandler> SetUpLines();   // device, seed, clock set, prefs, start
std::vector<LineHandler> TimeLines();    // wait, frames, until, clock jumps, restart...
std::vector<LineHandler> PlayerLines();  // click, press, slide, type, drag, enter, kill, call, let
std::vector<LineHandler> InputLines();   // input move, input drive, input fire
std::vector<LineHandler> ExpectLines();  // expect ...
std::vector<LineHandler> AdLines();      // remote, network, ads ..., ad, expect ads/banner
std::vector<LineHandler> ShotLines();    // shot
std::vector<LineHandler> AutopilotLines();  // autopilot on|off

// What the ad lines need from every session (scenario_ads.cpp).
// After each frame: waits, in wall time, for a remote configuration fetch in flight.
void HoldForRemoteFetch(Engine& engine);
// Whether the game's start-up has ended, so `start SCENE` may load SCENE.
bool GateStartUpEnded(Engine& engine);

}  // namespace mobtown
