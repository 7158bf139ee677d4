#pragma once
// `mobtown play`: the game for a person at a terminal. Each line typed is a line of the
// scenario language (plus `help` and `look`); after it the front end shows what changed:
// the scene, objects switched on and off, labels with new text. The game's log streams
// as it is written. Web addresses the game opens go to the system browser.
#include <iosfwd>
#include <string>

#include "app/runner/scenario_session.h"

namespace mobtown {

// Plays until `quit` or the end of the input; returns the process exit code. With
// `recordPath`, the session is written there as a scenario that replays it (`pin` adds
// a block of checks of the state now; the end of the session adds the last).
int RunPlay(const RunOptions& options, std::istream& in, std::ostream& out, bool interactive,
            const std::string& recordPath = {});

}  // namespace mobtown
