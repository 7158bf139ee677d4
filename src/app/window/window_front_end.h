#pragma once
// `mobtown window`: the game in a desktop window. The same engine and controllers as every
// other front end, stepped at a fixed step in real time while the screen is drawn 60 times
// a second with the renderer of the pictures.
#include <optional>
#include <ostream>
#include <string>

#include "app/runner/scenario_session.h"

namespace mobtown {

struct WindowOptions {
    RunOptions game;  // data folder, seed, remote source, network...
    bool fullscreen = false;
    bool silent = false;  // no sound device (`--audio-out` still writes the mix)
    int width = 1280;
    int height = 720;
    // Lines of the scenario language played first (set-up, `start`, waits), before the
    // game is the player's.
    std::optional<std::string> scenario;
    // The session written there as a scenario that `mobtown run` replays.
    std::string record;
    // The player bot plays the story levels one after the other until a key, a click or a
    // pad button takes over; it starts the first level itself (no scenario, no recording).
    bool demo = false;
};

// Exit code 0 when the player closed the window or quit, 1 when the game could not start
// or a scene did not load, 2 for a scenario file that cannot be read. Minimising the
// window sends the game to the background, as leaving it does on a phone; restoring it
// brings the game back.
int RunWindow(const WindowOptions& options, std::ostream& err);

}  // namespace mobtown
