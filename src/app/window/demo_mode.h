#pragma once
// `mobtown window --demo`: the story levels played one after the other by the player bot,
// in real time in the window, until the person at it takes over. It starts the first
// level as a scenario's `start "Gangster Mode" level 0` does; the bot plays each level
// from the moment the level is the player's; between levels the demo taps what a
// person would, each button a moment after it shows: the intro's skip once the story
// has begun, "no thanks" on the reward offer, the level-complete menu's next, the fail
// menu's restart. After the last level the game goes back to the menu, and the demo ends
// there.
#include <string>

#include "app/runner/scenario_session.h"
#include "app/bot/watched_button.h"
#include "platform/core/ref.h"

namespace mobtown {

class GameManager;

class DemoMode {
  public:
    // The line that starts the demo, played before the first frame.
    static constexpr const char* kStartLine = "start \"Gangster Mode\" level 0";

    // Before each frame of a session that has started. `away`: the window is not on
    // screen; the bot does not play meanwhile.
    void Play(Session& session, bool away);
    // The person takes over: the bot lets go of everything and the demo ends.
    void Stop(Session& session);
    bool playing() const { return playing_; }
    // A line for the top of the screen at `realTime`: what the demo is doing, or for a
    // moment after it ends, why; empty when there is nothing to say.
    std::string Notice(double realTime) const;

  private:
    static constexpr int kTaps = 4;
    void End(Session& session, const char* why);
    void Look(Engine& engine);
    bool TapDue(Engine& engine);

    bool playing_ = true;
    Ref<GameManager> botPlays_;  // the level the bot was given
    Ref<GameManager> leaving_;   // the level whose next or restart was tapped
    bool sawLevel_ = false;
    double lookedAt_ = -1e9;
    ButtonTapper tapper_;
    WatchedButton seen_[kTaps];  // the buttons it taps between levels, as they stand on screen
    std::string ended_;  // why the demo ended
    double endedAt_ = 0;
};

}  // namespace mobtown
