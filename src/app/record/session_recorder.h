#pragma once
// A played session written down as a scenario that `mobtown run` replays exactly: the
// set-up lines of its start (seed, device memory, clock, remote values, the store as the
// game found it), then what the player did in the order they did it, with `frames N`
// counted in the session's fixed steps between, so the file replays the same whatever
// the front end's frame rate was. At the end, and whenever the player asks for one, a
// block of `expect` lines pins the state the replay must reach.
#include <string>
#include <vector>

#include "app/runner/scenario_session.h"
#include "platform/device/input.h"

namespace mobtown {

class GameObject;
class InputField;
class Slider;

class SessionRecorder final : public SessionObserver {
  public:
    // Watches `session` from now on; attach it before the session first launches. The file
    // is written at each pin and at the end.
    SessionRecorder(Session& session, std::string path);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // ---- what the player does between frames ----
    // The sticks, pedals and fire button need no call: what the hands hold is read before
    // each frame and written as `input` lines where it changed.
    // Runs a line of the scenario language on the session. A line that acts on the game and
    // goes through is kept as written (`line`), with the frames it runs itself (a drag);
    // time lines are kept as the steps they ran, set-up as the launch found it, checks
    // and `let` not at all.
    Outcome Run(const PreparedLine& prepared, const std::string& line);
    // Taps on buttons need no call either: every tap that goes through is heard.
    // A finger moved `slider` to the value it holds now.
    void Slid(const Slider& slider);
    // The keyboard handed `text` to `field`.
    void Typed(const InputField& field, const std::string& text);
    // The player closed the open full-screen ad.
    void AdClosed();

    // Appends a block of `expect` lines that pin the state now, and writes the file.
    // False with the reason when the file cannot be written or nothing runs to pin.
    bool Pin(std::string& error);
    // Pins the end state and writes the file; the recorder stops watching. Call it before
    // the session quits.
    bool Finish(std::string& error);

    const std::string& path() const { return path_; }

    // The words a scenario writes for `text`: as it is, or quoted with \" and \\.
    static std::string Word(const std::string& text);
    // A selector that names `object` in the running game, checked by resolving it; empty
    // when none does (a root that another of the same name hides).
    static std::string SelectorOf(const GameObject& object);

  private:
    void Clicked(const GameObject& object);
    // `line` with the selector of `object` in its place; a comment when no selector names it.
    std::string Naming(const GameObject& object, const std::string& line) const;
    void Launched() override;
    void FrameStarts(double seconds) override;
    void FrameEnded() override { inFrame_ = false; }
    void Add(const std::string& line);
    void FlushFrames();
    bool Save(std::string& error) const;

    Session& session_;
    std::string path_;
    bool attached_ = true;
    bool acting_ = false;              // a kept line is running: the frames it runs are its own
    bool inFrame_ = false;             // taps now are the game's own, not the player's
    long long pendingFrames_ = 0;      // whole steps run since the last line written
    std::vector<std::string> launch_;  // set-up found at the launch, but the remote values
    std::vector<std::string> body_;    // what was played, pins included
    std::vector<std::string> storeKeysAtLaunch_;
    Hands hands_;         // as the recording last wrote them
    std::string remote_;  // " KEY=VALUE ..." as the game last had them activated
};

}  // namespace mobtown
