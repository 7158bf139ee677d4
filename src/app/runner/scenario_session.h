#pragma once
// A session of the scenario language: the application it plays, the set-up of its launch,
// the time it lets pass and what it has checked. The runner feeds it the lines of a file,
// the interactive front end the lines a person types.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/runner/application.h"
#include "app/bot/autopilot.h"
#include "app/runner/scenario_lines.h"
#include "platform/device/clock.h"
#include "platform/device/prefs_store.h"

namespace mobtown {

class AudioFileOut;
class AudioOutput;
class SoundStage;

struct RunOptions {
    std::string root = MOBTOWN_ROOT;
    std::optional<std::string> dataDir;  // the runner's default: a new empty folder
    std::uint64_t seed = 0;
    std::optional<int> memoryMb;  // default: this machine's
    double step = 1.0 / 60;       // seconds of one frame
    // A scripted run waits after each frame for a remote configuration fetch in flight, so
    // it replays alike on any machine; a window plays on while it runs.
    bool holdForRemoteFetch = true;
    // The most frames one `wait` or `until` line may run (`--max-frames`).
    long long maxFrames = 10'000'000;
    // Remote configuration source (PATH|URL) and no-network switch, for the services.
    std::string remoteConfig;
    bool offline = false;
    bool verbose = false;
    // `shot NAME` writes DIR/NAME.png at this size; without a folder the line does nothing.
    std::string shotsDir;
    // What draws the screen into that picture: the renderer's, handed in by the front end
    // that asks for pictures, so a run without them needs no drawing library.
    using ShotWriter = bool (*)(Engine& engine, int width, int height, const std::string& path,
                                std::string& error);
    ShotWriter writeShot = nullptr;
    int screenWidth = 1280;
    int screenHeight = 720;
    // `--audio-out FILE`: the mix a player would hear is written there (see OpenAudioOut).
    std::string audioOut;
};

// What the set-up lines ask of the launch.
struct LaunchSetup {
    std::optional<int> memoryMb;
    std::optional<std::uint64_t> seed;
    std::optional<DateTime> clock;
    // First launch only, once the store is open and before the boot scene loads; what
    // they write to the store is flushed, as a previous run would have left it.
    std::vector<std::function<void()>> beforeBoot;
    // Every launch (restarts too), once the run's services are up and before the boot
    // scene loads: the world the game runs in (network, remote source) outlives the
    // application.
    std::vector<std::function<void()>> services;
    std::optional<std::string> startScene;
    int startLevel = 0;
};

// Tells `start` when the game's start-up sequence has come to its end, so SCENE loads in
// place of the rest of it. By default the ad gate's test (GateStartUpEnded): the
// configuration fetch succeeded or failed. Returns the test it replaces.
std::function<bool(Engine&)> SetStartUpEnded(std::function<bool(Engine&)> ended);

// "[    1.250] ": the running game's time, for the lines and log a verbose run streams.
std::string GameTimeStamp();

// Watches what a session plays, for a recording of it.
class SessionObserver {
  public:
    virtual ~SessionObserver() = default;
    // A first launch (or one started over by later set-up lines), once the set-up has
    // written the store and before the boot scene loads.
    virtual void Launched() = 0;
    // A frame of `seconds` of real time is about to run.
    virtual void FrameStarts(double seconds) = 0;
    // It has run.
    virtual void FrameEnded() = 0;
};

class Session {
  public:
    // `dataDir` is a prepared folder.
    Session(RunOptions options, std::string dataDir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one line: keeps set-up lines before time passes, launches the application when
    // a line first needs it, counts the checks that hold.
    Outcome Run(const PreparedLine& line);

    // Replaces every ${NAME} by the value `let NAME` stored; false with the reason when a
    // name was never set.
    bool Substitute(std::string& line, std::string& error) const;
    void Let(const std::string& name, std::string value) { variables_[name] = std::move(value); }

    // With `audioOut` set, makes the file that every frame from now on adds its sound to;
    // false with the reason when it cannot be made. Without it the session is silent.
    bool OpenAudioOut(std::string& error);
    // Every frame from now on is heard on `output` too (the window's speaker); not owned.
    void HearOn(AudioOutput* output);

    // Called after every frame the session runs (the monkey watches the game with it).
    std::function<void(Engine&)> afterFrame;

    int passed() const { return passed_; }
    bool timePassed() const { return timePassed_; }
    bool ended() const { return ended_.has_value(); }
    const RunOptions& options() const { return options_; }
    // One observer at a time; null stops watching.
    void Observe(SessionObserver* observer) { observer_ = observer; }

    // ---- for the line handlers ----
    LaunchSetup& launchSetup() { return setup_; }
    // The running application, launched when needed; not Ok when the session ended or
    // the launch failed.
    Outcome Running();
    Engine& engine() { return app_.engine(); }
    Application& app() { return app_; }
    // The run's log also goes to stderr from now on, each line after the game time.
    void StreamLog();
    // Frames of the session's step; the run stops at a scene that does not load or when
    // the game quits.
    Outcome Frames(long long count);
    // `seconds` of real time, in frames of the step, the last one shortened to land exactly.
    Outcome Pass(double seconds);
    // Frames until `check` holds, for at most `within` seconds of real time.
    Outcome RunUntil(const Action& check, double within);
    std::optional<Outcome> TooManyFrames(const char* line, double seconds) const;
    // False when a picture of that name was written already in this run.
    bool NewShotName(const std::string& name) { return shotNames_.insert(name).second; }
    Outcome Restart();
    Outcome Crash();
    void Quit();
    // A check that held outside an `expect` line (`until`).
    void CountCheck() { ++passed_; }
    // `autopilot on|keys|off`: the player bot plays before each frame from now on, with
    // those hands, or lets go.
    void SetAutopilot(bool on, Autopilot::HandsOf hands = Autopilot::HandsOf::Thumbs);

  private:
    Outcome Launch(bool first);
    Outcome CheckStart();
    Outcome StartScene();
    Outcome Frame(double seconds);
    // Nothing more runs; later lines get `why`.
    Outcome End(Outcome why);

    RunOptions options_;
    Application app_;
    LaunchSetup setup_;
    bool launched_ = false;       // the first launch happened
    bool relaunchSetUp_ = false;  // a set-up line came after it, before time passed
    bool timePassed_ = false;
    bool startPending_ = false;  // `start`: SCENE loads once the start-up has ended
    const FieldInfo* levelNo_ = nullptr;
    std::optional<Outcome> ended_;  // why nothing more runs
    int passed_ = 0;
    std::map<std::string, std::string> variables_;
    std::set<std::string> shotNames_;
    SessionObserver* observer_ = nullptr;
    std::optional<Autopilot> autopilot_;
    std::unique_ptr<AudioFileOut> audioFile_;
    std::unique_ptr<SoundStage> sound_;
    bool heardAway_ = false;  // the background as the sound last knew it
};

}  // namespace mobtown
