/*
 * Drives one run of the application: it launches it on demand, steps its frames and carries the
 * state that scenario lines share. Run sends set-up lines straight to their action and other lines
 * through Running, which launches the application when needed. Time passes through Frame, which
 * Frames, Pass and RunUntil build on. Once End has stored an outcome in ended_, Running returns it
 * for every later call. A caller of Frame must test ended_ as well as the status, because a quit
 * by the game returns Ok.
 */
#include "app/runner/scenario_session.h"

#include <cmath>
#include <cstdio>

#include "app/runner/scenario_builtin_lines.h"
#include "app/runner/scenario_values.h"
#include "platform/audio/audio_file_out.h"
#include "platform/audio/sound_stage.h"
#include "platform/device/device.h"
#include "platform/device/random.h"

namespace mobtown {

std::string GameTimeStamp() {
    const Engine* engine = Engine::CurrentOrNull();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[%9.3f] ", engine ? engine->time : 0.0);
    return buffer;
}

void Session::StreamLog() {
    app_.run().log.SetStreaming(true);
    app_.run().log.SetStreamPrefix(GameTimeStamp);
}

namespace {

std::function<bool(Engine&)>& StartUpEnded() {
    static std::function<bool(Engine&)> ended = GateStartUpEnded;
    return ended;
}

ApplicationSettings AppSettings(const RunOptions& options, std::string dataDir) {
    ApplicationSettings settings;
    settings.root = options.root;
    settings.dataDir = std::move(dataDir);
    if (!options.remoteConfig.empty()) settings.remoteConfig = options.remoteConfig;
    settings.offline = options.offline;
    settings.seed = options.seed;
    return settings;
}
}  // namespace

// Returns the test that was in place, so the caller can put it back; the test is a static shared
// by all sessions.
std::function<bool(Engine&)> SetStartUpEnded(std::function<bool(Engine&)> ended) {
    return std::exchange(StartUpEnded(), std::move(ended));
}

// AppSettings reads options_, not the moved-from parameter, so options_ must stay declared ahead
// of app_ in the class: members are built in declaration order.
Session::Session(RunOptions options, std::string dataDir)
    : options_(std::move(options)), app_(AppSettings(options_, std::move(dataDir))) {}

Session::~Session() = default;

bool Session::OpenAudioOut(std::string& error) {
    if (options_.audioOut.empty()) return true;
    auto file = std::make_unique<AudioFileOut>();
    if (!file->Open(options_.audioOut, error)) return false;
    // audioFile_ owns the output while the sound stage gets a bare pointer, so the file must live
    // as long as the stage uses it.
    audioFile_ = std::move(file);
    HearOn(audioFile_.get());
    return true;
}

void Session::HearOn(AudioOutput* output) {
    if (!sound_) sound_ = std::make_unique<SoundStage>(std::make_shared<ClipBank>());
    sound_->AddOutput(output);
}

Outcome Session::Run(const PreparedLine& line) {
    const LineRole role = line.handler->role;
    if (role == LineRole::SetUp) {
        // Launch applies the set-up by starting over, which would throw away play that has already
        // happened.
        if (timePassed_)
            return Outcome::Invalid("set-up lines come before the first line that lets time pass");
        Outcome outcome = line.action(*this);
        // The launch already made had none of it: it starts over before the next line.
        if (outcome.status == Status::Ok && launched_) relaunchSetUp_ = true;
        return outcome;
    }
    if (Outcome running = Running(); running.status != Status::Ok) return running;
    Outcome outcome = line.action(*this);
    // Leaving the game silences it at once, before any frame passes (a window that stops
    // stepping while minimised would otherwise leave its last sounds playing).
    if (sound_ && app_.running() && engine().inBackground() != heardAway_) {
        heardAway_ = engine().inBackground();
        sound_->Frame(engine(), 0);
    }
    if (role == LineRole::PassesTime) timePassed_ = true;
    if (role == LineRole::Checks && outcome.status == Status::Ok) ++passed_;
    return outcome;
}

// Builds the result apart and writes `line` back at the end, so an error leaves it untouched. The
// search goes on after each '}', so a value that itself holds ${ is not expanded again. With a =
// 3, "${a}0" becomes "30".
bool Session::Substitute(std::string& line, std::string& error) const {
    std::string out;
    size_t at = 0;
    for (size_t open; (open = line.find("${", at)) != std::string::npos;) {
        const size_t close = line.find('}', open + 2);
        if (close == std::string::npos) {
            error = "\"${\" without its closing '}'";
            return false;
        }
        const std::string name = line.substr(open + 2, close - open - 2);
        auto it = variables_.find(name);
        if (it == variables_.end()) {
            error = "no `let " + name + " = ...` before this line";
            return false;
        }
        out += line.substr(at, open - at) + it->second;
        at = close + 1;
    }
    line = out + line.substr(at);
    return true;
}

Outcome Session::Running() {
    if (ended_) return *ended_;
    if (!launched_ || relaunchSetUp_) return Launch(true);
    return Outcome::Done();
}

// `first` means a fresh device: clock, device state and set-up are applied. Restart and Crash pass
// false, which skips that reset and repeats just the service hooks and the seeding.
Outcome Session::Launch(bool first) {
    if (first) {
        // The device as the set-up describes it, before anything of the game runs.
        app_.Crash();  // a launch made before the last set-up lines is thrown away
        RunState& device = app_.run();
        device.clock.Set(setup_.clock.value_or(Clock::DefaultLaunch()));
        device.device.Reset();
        if (auto memory = setup_.memoryMb ? setup_.memoryMb : options_.memoryMb)
            device.device.SetMemoryMb(*memory);
    }
    auto beforeBoot = [this, first] {
        for (auto& hook : setup_.services) hook();
        if (!first) return;
        for (auto& hook : setup_.beforeBoot) hook();
        app_.run().prefs.Save();
        if (observer_) observer_->Launched();
    };
    // Each start of the application is a new process drawing from the seed.
    app_.run().random.Seed(setup_.seed.value_or(options_.seed));
    app_.settings().seed = setup_.seed.value_or(options_.seed);
    launched_ = true;
    relaunchSetUp_ = false;
    std::string error;
    if (!app_.Launch(error, beforeBoot))
        return End({Status::Fatal, "the application did not start:\n" + error});
    return first && setup_.startScene ? CheckStart() : Outcome::Done();
}

Outcome Session::CheckStart() {
    const TypeInfo* type = TypeRegistry::Find("LevelSelection");
    levelNo_ = type ? type->FindField("LevelNo") : nullptr;
    if (!levelNo_ || !levelNo_->assign)
        return End(Outcome::Invalid(
            "`start` needs the class-level LevelSelection.LevelNo, which this build lacks"));
    bool listed = false;
    for (const BuildEntry& entry : engine().BuildList())
        listed = listed || entry.name == *setup_.startScene;
    if (!listed)
        return End(
            Outcome::Invalid("`start`: no scene \"" + *setup_.startScene + "\" in the build list"));
    // The scene is not loaded yet: Frame calls StartScene once the start-up test says the game is
    // ready.
    startPending_ = true;
    return Outcome::Done();
}

Outcome Session::StartScene() {
    startPending_ = false;
    // The level goes in before the load, so the scene can find it when it starts.
    levelNo_->assign(&engine(), Arg(setup_.startLevel));
    auto load = engine().LoadScene(*setup_.startScene);
    if (load->isDone && !load->error.empty())
        return End({Status::Fatal, "a scene did not load:\n" + load->error});
    return Outcome::Done();
}

Outcome Session::End(Outcome why) {
    app_.Quit();
    ended_ = why;
    return why;
}

void Session::SetAutopilot(bool on, Autopilot::HandsOf hands) {
    if (autopilot_) autopilot_->LetGo();
    if (on)
        autopilot_.emplace(hands);
    else
        autopilot_.reset();
}

Outcome Session::Frame(double seconds) {
    Engine& e = engine();
    if (observer_) observer_->FrameStarts(seconds);
    // The bot is a person at the phone: with the game in the background it has nothing to
    // look at or tap, and takes up where it was when the game comes back.
    if (autopilot_ && !e.inBackground()) autopilot_->Play(e, static_cast<float>(seconds));
    // The bot plays before the step, so its touches are in place for this frame; sound follows, so
    // it works from the frame's result.
    e.Step(static_cast<float>(seconds));
    if (sound_) sound_->Frame(e, seconds);
    if (observer_) observer_->FrameEnded();
    if (options_.holdForRemoteFetch) HoldForRemoteFetch(e);
    if (afterFrame) afterFrame(e);
    if (!e.fatalError().empty())
        return End({Status::Fatal, "a scene did not load:\n" + e.fatalError()});
    if (e.quitRequested) {
        // The player's quit: the run ends normally and later lines have nothing to play.
        End(Outcome::Fail("the game quit the application at game time " + FormatSeconds(e.time)));
        return Outcome::Done();
    }
    if (startPending_ && StartUpEnded()(e)) return StartScene();
    return Outcome::Done();
}

Outcome Session::Frames(long long count) {
    for (long long i = 0; i < count && !ended_; ++i)
        if (Outcome f = Frame(options_.step); f.status != Status::Ok) return f;
    return Outcome::Done();
}

// A line whose frames at the run's step go past the cap stops the run before the first.
std::optional<Outcome> Session::TooManyFrames(const char* line, double seconds) const {
    // Rounds up because Pass plays a leftover as one short frame: 0.25 s at a step of 0.1 is 3
    // frames. The 1e-9 keeps a quotient a hair above a whole number from counting one frame too
    // many.
    const double frames = std::ceil(seconds / options_.step - 1e-9);
    if (frames <= static_cast<double>(options_.maxFrames)) return std::nullopt;
    char step[32];
    std::snprintf(step, sizeof step, "%g", options_.step);
    return Outcome::Invalid(std::string(line) + " " + FormatSeconds(seconds) + " at a step of " +
                            step + " s is " + std::to_string(static_cast<long long>(frames)) +
                            " frames, more than the " + std::to_string(options_.maxFrames) +
                            " one line may run (raise it with --max-frames N, or take a longer "
                            "--step)");
}

Outcome Session::Pass(double seconds) {
    if (auto refused = TooManyFrames("wait", seconds)) return *refused;
    // In doubles 0.3 / 0.1 comes out just under 3, and a plain cast would give 2; the 1e-9 makes
    // it 3. For 0.25 s the 2 whole frames leave 0.05 s, played as one short frame.
    const auto whole = static_cast<long long>(seconds / options_.step + 1e-9);
    if (Outcome f = Frames(whole); f.status != Status::Ok) return f;
    const double rest = seconds - static_cast<double>(whole) * options_.step;
    if (rest > 1e-9 && !ended_) return Frame(rest);
    return Outcome::Done();
}

// The check runs before the first frame, so a condition that already holds takes no time. Failed
// and Unresolved are tried again after each frame, until `within` seconds of the engine's realTime
// have gone; other outcomes, such as Invalid, end the wait at once.
Outcome Session::RunUntil(const Action& check, double within) {
    if (auto refused = TooManyFrames("until ... within", within)) return *refused;
    const double start = engine().realTime;
    for (;;) {
        Outcome outcome = check(*this);
        if (outcome.status != Status::Failed && outcome.status != Status::Unresolved)
            return outcome;
        if (engine().realTime - start >= within - 1e-9)
            return Outcome::Fail(outcome.message + " (after " +
                                 FormatSeconds(engine().realTime - start) + ")");
        if (Outcome f = Frame(options_.step); f.status != Status::Ok) return f;
        // The game quit during the frame: the reason stored by End becomes the outcome of this
        // line, as the condition can no longer come true.
        if (ended_) return *ended_;
    }
}

Outcome Session::Restart() {
    app_.Quit();
    return Launch(false);
}

Outcome Session::Crash() {
    app_.Crash();
    return Launch(false);
}

// Later lines that need the application get this outcome from Running and stop the run. With none,
// PlayLines sees the session ended and reports a pass.
void Session::Quit() {
    End(Outcome::Invalid("the scenario ended at `quit`: nothing runs after it"));
}

}  // namespace mobtown
