#pragma once
// `mobtown monkey [--sessions N] [--seed S] [--minutes M]`: random sessions through every
// scene as a careless player plays them (taps on whatever is on screen, drags, typing,
// leaving and coming back, restarts, crashes, remote switches and ad outcomes), each step
// a line of the scenario language, with the game's invariants checked after every step.
// A session that breaks one prints its seed and its lines, which `mobtown run` replays.
#include <cstdint>
#include <iosfwd>

#include "app/runner/scenario_session.h"

namespace mobtown {

struct MonkeyOptions {
    RunOptions run;          // root, step, remote source of every session
    long sessions = 100;     // how many sessions, at most
    std::uint64_t seed = 1;  // session k plays seed + k
    double minutes = 0;      // stop starting sessions after this long; 0: no limit
    int steps = 60;          // lines each session plays after its set-up
};

// Plays the sessions; reports progress and any failure to `out`. Exit code 0 when every
// session kept every invariant, 1 when one did not (the first one ends the batch).
int RunMonkey(const MonkeyOptions& options, std::ostream& out);

}  // namespace mobtown
