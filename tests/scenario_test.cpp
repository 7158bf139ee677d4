// The scenario runner, run in-process on the small game in tests/fixtures/runner, whose
// controllers are the test classes below.
#include "app/runner/scenario.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <thread>
#include <future>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "ads/call_ads.h"
#include "app/runner/scenario_session.h"
#include "core/game_state.h"
#include "platform/core/describe.h"
#include "platform/core/live.h"
#include "platform/device/clock.h"
#include "platform/device/device.h"
#include "platform/device/prefs_store.h"
#include "platform/device/random.h"
#include "platform/physics/physics.h"
#include "platform/ui/drag.h"
#include "platform/ui/ui.h"
#include "probe_type.h"

namespace mobtown {

// The fixture's one controller: counts what the player does to it.
class RunnerGame : public Script {
    MOBTOWN_COMPONENT(RunnerGame, Script)
  public:
    // Launches in this process, for tests that look from outside any run.
    static inline int awakenings = 0;

    // A scenario can follow this reference: `until active RunnerGame.panel` looks at the object it
    // points to, the one ShowPanel switches on.
    ObjRef panel;
    Ref<Text> score;
    // These counters belong to the component, so a relaunch starts them at 0. The store test
    // counts on that: a key kept after a restart holds 0 clicks, not 1.
    int clicks = 0, points = 0, volumeChanges = 0, frames = 0, kills = 0;
    float volume = 0, dragX = 0;
    std::string playerName;
    // Both are taken once, in Awake, so they show the device and the random seed the launch itself
    // saw and not what a later line may have set.
    int bootMemory = 0, roll = 0;

    // How often the game woke in one run (a restart is a new run).
    struct Launches {
        // Kept in the engine's state and not in the component, so it would go on counting if the
        // controller woke twice in one engine. Reading 1 after a restart therefore shows that the
        // restart got fresh state.
        int count = 0;
    };

    // Registers this object as the live RunnerGame, which is how the start-up hook in the `start`
    // test finds it from an engine alone. The roll is one draw from the engine's random source, so
    // equal seeds give equal rolls as long as nothing draws before it in only one of the launches.
    void Awake() override {
        Live<RunnerGame>(engine()) = this;
        ++engine().state<Launches>().count;
        ++awakenings;
        bootMemory = engine().device().MemoryMb();
        roll = engine().random().Range(0, 1000000);
        engine().log().Info("RunnerGame awake");
    }
    // The panel's two seconds count from here. That is why `until active ... within 3` passes on
    // this scene while `within 1` runs out with the panel still inactive.
    void Start() override { StartRoutine("ShowPanel", ShowPanel()); }
    void Update() override { ++frames; }
    // The log is the only trace left of a pause; the background test looks for the word "paused"
    // in it.
    void OnApplicationPause(bool paused) override {
        engine().log().Info(paused ? "paused" : "resumed");
    }

    void AddClick() { ++clicks; }
    // Keeps the label in step with the total, so one press can be checked from both sides: the
    // field `points` and the text a player would read.
    void AddPoints(int n) {
        points += n;
        score.With([this](Text& shown) { shown.text = std::to_string(points); });
    }
    // Counts calls, not differences, so an event fired for an unchanged slider would show. Sliding
    // to 12.7 is held at 10 and calls this once, and sliding to 10 again must not call it:
    // volumeChanges stays 1.
    void SetVolume(float v) {
        volume = v;
        ++volumeChanges;
    }
    void Rename(std::string name) { playerName = std::move(name); }
    // Adds up the horizontal part of the drag under way, one call at a time. A drag of 120 -40
    // over 4 frames must come to 120 however it is split between the frames.
    void Dragged() { dragX += DragArea::Current().delta.x; }
    void EnemyDown() { ++kills; }
    // Only sets the value and leaves flushing to Save, to a pause or to a quit. The crash test
    // needs the two apart to tell a lost key from a stored one.
    void Keep(std::string key) { engine().prefs().SetInt(key, clicks); }
    void Save() { engine().prefs().Save(); }
    // A scene that is broken does not fail the line that calls this; the error comes out on the
    // next line that runs frames.
    void GoTo(std::string scene) { SceneManager::LoadScene(scene); }
    // Raises a flag and returns, so the calling line still goes through. The run notices in the
    // next frame: with steps of 1/60 s the report gives game time 0.017 s.
    void Leave() { Engine::Current().quitRequested = true; }
    void SlowDown(float scale) { Time::SetTimeScale(scale); }

  private:
    // Waits as a coroutine across frames, so no time passes in Start itself. The log line comes
    // after the panel is switched on, so a scenario that finds "panel shown" can count on the
    // panel having been set active.
    Routine ShowPanel() {
        co_await Wait(2);
        panel.Call(&GameObject::SetActive, true);
        engine().log().Info("panel shown");
    }
};
MOBTOWN_PROBE_TYPE(RunnerGame)
void RunnerGame::Describe(Describer<RunnerGame>& d) {
    MOBTOWN_INSTANCE(d, Game);
    // Reads from the engine and not from an instance, because the count lives in the engine's
    // state. Scenarios still write it as RunnerGame.Launches.
    d.RunField("Launches", [](Engine& e) -> int& { return e.state<Launches>().count; });
    MOBTOWN_FIELD(d, panel);
    MOBTOWN_FIELD(d, score);
    // The quoted names are what scenario lines look up, so renaming one breaks the scripts below
    // at run time and not when compiling. Being read-only, these can be checked but are changed
    // only through the operations or by the game running.
    d.ReadOnly("clicks", [](const RunnerGame& g) { return g.clicks; });
    d.ReadOnly("points", [](const RunnerGame& g) { return g.points; });
    d.ReadOnly("volume", [](const RunnerGame& g) { return g.volume; });
    d.ReadOnly("volumeChanges", [](const RunnerGame& g) { return g.volumeChanges; });
    d.ReadOnly("playerName", [](const RunnerGame& g) { return g.playerName; });
    d.ReadOnly("frames", [](const RunnerGame& g) { return g.frames; });
    d.ReadOnly("kills", [](const RunnerGame& g) { return g.kills; });
    d.ReadOnly("dragX", [](const RunnerGame& g) { return g.dragX; });
    d.ReadOnly("bootMemory", [](const RunnerGame& g) { return g.bootMemory; });
    d.ReadOnly("roll", [](const RunnerGame& g) { return g.roll; });
    // Worked out at the moment of reading, so a `clock` line shows up in the very next check with
    // no frame in between.
    d.ReadOnly("now", [](const RunnerGame& g) { return g.engine().clock().Now().ToString(); });
    // Narrowed to float, so five frames of 1/60 s compare as 0.0833333.
    d.ReadOnly("gameTime", [](const RunnerGame&) { return static_cast<float>(Time::time()); });
    // An operation listed here can be reached in two ways: `call` runs it directly, while `press`
    // looks for a button on screen that calls it and fails if none can be used. Arguments arrive
    // as text and must fit the parameter, so "many" is refused for the int of AddPoints.
    MOBTOWN_OP(d, AddClick);
    MOBTOWN_OP(d, AddPoints);
    MOBTOWN_OP(d, SetVolume);
    MOBTOWN_OP(d, Rename);
    MOBTOWN_OP(d, Dragged);
    MOBTOWN_OP(d, EnemyDown);
    MOBTOWN_OP(d, Keep);
    MOBTOWN_OP(d, Save);
    MOBTOWN_OP(d, GoTo);
    MOBTOWN_OP(d, Leave);
    MOBTOWN_OP(d, SlowDown);
}

// A trigger volume that notes who drives in.
class RunnerZone : public Script {
    MOBTOWN_COMPONENT(RunnerZone, Script)
  public:
    // Counted apart so that a missed exit cannot hide behind an entry. Scenarios run a frame after
    // `enter` and `leave` before they look.
    int entered = 0, exited = 0;
    // Logs the name of the object that came in, so a scenario can check who entered and not just
    // that something did.
    void OnTriggerEnter(Collider& other) override {
        ++entered;
        engine().log().Info("zone entered by " + other.gameObject()->name());
    }
    void OnTriggerExit(Collider&) override { ++exited; }
};
MOBTOWN_PROBE_TYPE(RunnerZone)
void RunnerZone::Describe(Describer<RunnerZone>& d) {
    d.ReadOnly("entered", [](const RunnerZone& z) { return z.entered; });
    d.ReadOnly("exited", [](const RunnerZone& z) { return z.exited; });
}

namespace {

namespace fs = std::filesystem;

const std::string kRoot = std::string(MOBTOWN_ROOT) + "/tests/fixtures/runner";

// Runs a script on the fixture game. The root in the caller's options is overwritten, so tests
// that need another folder call RunScenario themselves. The name "t.scn" is what the expected
// messages begin with. The options are a copy, so one set can be used for several runs.
ScenarioResult Play(std::string_view text, RunOptions options = {}) {
    options.root = kRoot;
    return RunScenario(options, "t.scn", text);
}

fs::path MakeTempDir() {
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a string of
    // its own that can be changed.
    std::string pattern = (fs::path(::testing::TempDir()) / "mobtown-scenario-XXXXXX").string();
    // Failure gives an empty path. The folder is the caller's to remove at the end of the test.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// The 22 are the `expect` lines plus the one `until`; acting lines and `let` are not counted. The
// sums run on from each other: 5 points plus 2 clicks is 7, plus 2 * 3 is 13, and 6 / 4 + 11.5 is
// 13 again. The rotation check passes because 450 degrees is 360 + 90.
TEST(ScenarioRun, PlaysTheFixtureAsAPlayerWouldAndCountsTheChecks) {
    const ScenarioResult result = Play(R"(
        # every acting line once, each followed by what it must have done
        expect engine scene "Menu"
        expect engine controlMode 0
        click /Canvas/Play
        click /Canvas/Play
        expect field RunnerGame.clicks 2
        press RunnerGame.AddPoints 5
        expect text /Canvas/Score "5"
        slide /Canvas/Volume 12.7        # held at the maximum
        slide /Canvas/Volume 10          # no change, no event
        expect field /Canvas/Volume:Slider.value 10
        expect field RunnerGame.volumeChanges 1
        slide /Canvas/Volume 3.4
        expect field RunnerGame.volume 3
        type /Canvas/Name "Big Tony"
        expect field RunnerGame.playerName "Big Tony"
        enter /Car /Zone
        frames 1
        expect log "zone entered by Car"
        leave /Car /Zone
        frames 1
        expect field /Zone:RunnerZone.exited 1
        expect field /Zone.rotation 0,450,0   # the same turn
        expect pose /Zone /Gate/Post
        until active RunnerGame.panel within 3
        expect log "panel shown"
        let clicks = RunnerGame.clicks
        call RunnerGame.AddPoints ${clicks}
        expect field RunnerGame.points 7
        let more = ${clicks} * 3
        call RunnerGame.AddPoints ${more}
        expect field RunnerGame.points 13
        let half = ${more} / 4
        let whole = ${half} + 11.5
        expect field RunnerGame.points ${whole}
        kill 2
        expect field RunnerGame.kills 2
        expect field /Enemies/B:Health.currentHealth 100
        expect field /Enemies/C:Health.currentHealth 0
        drag /Canvas/Pad 120 -40 4
        expect field RunnerGame.dragX 120
        call RunnerGame.SlowDown 0.5
        expect engine timeScale 0.5
    )");
    // Comparing the whole output also shows that nothing else was printed and that no check was
    // skipped, which the exit code alone would not tell.
    EXPECT_EQ(result.output, "22 passed, 0 failed\n");
    EXPECT_EQ(result.exitCode, 0);
}

// An `input` line sets only its own control: after `drive 0 0` the move stick still reads 0.2. Car
// and zone stand 50 m apart, which settles the edge of both distance checks: `near` 50 holds and
// `far` 50 does not, so `near` includes its limit and `far` leaves it out.
TEST(ScenarioRun, HandsHoldUntilChangedAndGroundAndNumberChecksCompare) {
    const ScenarioResult result = Play(R"(
        input drive 0.5 -1
        input move 0.2 0.3
        input fire on
        frames 2
        expect field Input.heldThrottle 0.5
        expect field Input.heldSteer <= -1
        expect field Input.heldMoveY > 0.29
        expect field Input.heldFire true
        input drive 0 0
        expect field Input.heldThrottle 0
        expect field Input.heldMoveX 0.2          # the stick stays where it was
        click /Canvas/Play
        expect field RunnerGame.clicks >= 1
        expect field RunnerGame.clicks < 1.5
        expect near /Car /Zone 50
        expect far /Car /Zone 49.9
    )");
    EXPECT_EQ(result.output, "10 passed, 0 failed\n");
    EXPECT_EQ(result.exitCode, 0);

    struct Case {
        const char* script;
        int exitCode;
        const char* output;
    };
    // Exit code 1 means the line ran and the game was not as expected; 2 means the line makes no
    // sense as written. Comparing a text field with `>` is of the second kind, even though that
    // can only be known once the field is read.
    const Case cases[] = {
        {"expect field RunnerGame.clicks > 0", 1,
         "t.scn:1: expect field RunnerGame.clicks > 0: found 0\n"},
        {"expect near /Car /Zone 10", 1, "t.scn:1: expect near /Car /Zone 10: found them 50 m apart\n"},
        {"expect far /Car /Zone 50", 1, "t.scn:1: expect far /Car /Zone 50: found them 50 m apart\n"},
        {"input drive 1.5 0", 2, "t.scn:1: input drive 1.5 0: expected THROTTLE STEER, each from -1 to 1 (usage: input drive THROTTLE STEER)\n"},
        {"input fire maybe", 2, "t.scn:1: input fire maybe: expected on or off (usage: input fire on|off)\n"},
        {"expect field RunnerGame.playerName > 3", 2,
         "t.scn:1: expect field RunnerGame.playerName > 3: RunnerGame.playerName holds \"\", not a number\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScenarioResult r = Play(c.script);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.exitCode, c.exitCode);
    }
}

// A run stops at its first bad line, and its output is then that one message, with no count of
// passes. The line number is that of the failing line, not of the line that caused the trouble.
TEST(ScenarioRun, ReportsTheFirstLineThatDoesNotGoThrough) {
    struct Case {
        std::string script;
        int exitCode;
        std::string output;
    };
    // The cut-off case adds up like this: "expect active /" is 15 bytes, so with 3,000,000 more
    // the line is 3,000,015, and 85 of the x's fill the first 100 bytes shown. "no object at /" is
    // 14 bytes, so its message is 3,000,014 long and shows 86.
    const Case cases[] = {
        // expectations that do not hold
        {"click /Canvas/Play\nexpect field RunnerGame.clicks 3", 1,
         "t.scn:2: expect field RunnerGame.clicks 3: found 1\n"},
        {"expect text /Canvas/Score \"5\"", 1,
         "t.scn:1: expect text /Canvas/Score \"5\": found \"0\"\n"},
        {"expect active /Canvas/Panel", 1,
         "t.scn:1: expect active /Canvas/Panel: found inactive\n"},
        {"expect pose /Zone /Gate", 1,
         "t.scn:1: expect pose /Zone /Gate: found 50,0,0 rotated 0,90,0 and 50,0,0 rotated "
         "0,45,0\n"},
        {"expect pref Cash 3", 1, "t.scn:1: expect pref Cash 3: found no such key\n"},
        {"expect no-log \"awake\"", 1,
         "t.scn:1: expect no-log \"awake\": found \"RunnerGame awake\"\n"},
        {"until active /Canvas/Panel within 1", 1,
         "t.scn:1: until active /Canvas/Panel within 1: found inactive (after 1 s)\n"},
        // lines the game does not take
        {"click /Canvas/Ten", 1, "t.scn:1: click /Canvas/Ten: the button is not interactable\n"},
        {"press RunnerGame.AddPoints 10", 1,
         "t.scn:1: press RunnerGame.AddPoints 10: no button on screen calls RunnerGame.AddPoints "
         "(1 not shown or "
         "not interactable)\n"},
        {"slide /Canvas/Panel 3", 2,
         "t.scn:1: slide /Canvas/Panel 3: /Canvas/Panel (/Canvas/Panel) has no Slider\n"},
        {"kill 3", 1, "t.scn:1: kill 3: found 2 living enemies\n"},
        {"call RunnerGame.Leave\nwait 1\nexpect active /Game", 1,
         "t.scn:3: expect active /Game: the game quit the application at game time 0.017 s\n"},
        // lines that cannot run as written
        {"expect active /Nowhere", 2, "t.scn:1: expect active /Nowhere: no object at /Nowhere\n"},
        {"expect field RunnerGame.colour 1", 2,
         "t.scn:1: expect field RunnerGame.colour 1: RunnerGame (/Game:RunnerGame) has no field "
         "\"colour\"\n"},
        {"wait 1\nseed 4", 2,
         "t.scn:2: seed 4: set-up lines come before the first line that lets time pass\n"},
        {"call RunnerGame.AddPoints ${n}", 2,
         "t.scn:1: call RunnerGame.AddPoints ${n}: no `let n = ...` before this line\n"},
        {"let n = 3 / 0", 2,
         "t.scn:1: let n = 3 / 0: division by zero (usage: let NAME = SELECTOR | pref KEY | A + "
         "B)\n"},
        {"let n = pref Cash\ncall RunnerGame.AddPoints ${n}", 2,
         "t.scn:2: call RunnerGame.AddPoints ${n}: the operation takes a whole number, not "
         "\"missing\"\n"},
        // limits and values outside them say what the limits are
        {"kill 99999999", 2,
         "t.scn:1: kill 99999999: expected how many enemies, from 1 to 1048576 (usage: kill "
         "[N])\n"},
        {"drag /Canvas/Play 1e10 0", 2,
         "t.scn:1: drag /Canvas/Play 1e10 0: expected the distance in pixels as DX DY, each "
         "from -1000000000 to 1000000000 (usage: drag SELECTOR DX DY [FRAMES])\n"},
        {"drag /Canvas/Play 1 0 999999", 2,
         "t.scn:1: drag /Canvas/Play 1 0 999999: expected FRAMES from 1 to 100000 (usage: drag "
         "SELECTOR DX DY [FRAMES])\n"},
        {"expect field /Zone.position 1e308,0,0", 2,
         "t.scn:1: expect field /Zone.position 1e308,0,0: 1e308 is beyond the range of an "
         "x,y,z number (-3.4e38 to 3.4e38)\n"},
        {"expect field /Zone.position 1,2", 2,
         "t.scn:1: expect field /Zone.position 1,2: expected x,y,z, the field holds 50,0,0\n"},
        {"expect active /" + std::string(3'000'000, 'x'), 2,
         "t.scn:1: expect active /" + std::string(85, 'x') +
             "... (the line is 3000015 bytes): no object at /" + std::string(86, 'x') +
             "... (the message is 3000014 bytes)\n"},
        {"quit\nwait 1", 2,
         "t.scn:2: wait 1: the scenario ended at `quit`: nothing runs after it\n"},
        {"call RunnerGame.AddPoints many", 2,
         "t.scn:1: call RunnerGame.AddPoints many: the operation takes a whole number, not "
         "\"many\"\n"},
    };
    for (const Case& c : cases) {
        // The script is cut for the failure text, since one of the cases is three million
        // characters long.
        const std::string shown = c.script.substr(0, 200);
        const ScenarioResult result = Play(c.script);
        EXPECT_EQ(result.exitCode, c.exitCode) << shown;
        // Comparing only the first 1000 characters keeps a failure readable if the long line were
        // ever echoed whole. The size check below then catches output that starts right but runs
        // on.
        EXPECT_EQ(result.output.substr(0, 1000), c.output.substr(0, 1000)) << shown;
        EXPECT_EQ(result.output.size(), c.output.size()) << shown;
    }
}

// A line that would run more frames than the cap stops the run before its first frame,
// naming the cap and how to raise it.
TEST(ScenarioRun, ALineRunsNoMoreFramesThanTheCap) {
    struct Case {
        double step;
        long long maxFrames;
        const char* script;
        int exitCode;
        const char* output;
    };
    // The frame count is seconds over step: 86400 / 0.0001 is 864,000,000, and 2 / (1/64) is 128.
    // The cap itself is allowed: with 128 the same two seconds run to their end and fail as an
    // ordinary check, with exit code 1 instead of 2. A step of 1/64 is exact in binary, so no
    // rounding blurs that edge.
    const Case cases[] = {
        {1e-4, 10'000'000, "wait 86400", 2,
         "t.scn:1: wait 86400: wait 86400 s at a step of 0.0001 s is 864000000 frames, more than "
         "the 10000000 one line may run (raise it with --max-frames N, or take a longer "
         "--step)\n"},
        {1.0 / 64, 100, "until active /Canvas/Panel within 2", 2,
         "t.scn:1: until active /Canvas/Panel within 2: until ... within 2 s at a step of "
         "0.015625 s is 128 frames, more than the 100 one line may run (raise it with "
         "--max-frames N, or take a longer --step)\n"},
        {1.0 / 64, 128, "until text /Canvas/Score \"5\" within 2", 1,
         "t.scn:1: until text /Canvas/Score \"5\" within 2: found \"0\" (after 2 s)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunOptions options;
        options.step = c.step;
        options.maxFrames = c.maxFrames;
        const ScenarioResult result = Play(c.script, options);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.output, c.output);
    }
}

// The bad line comes third, after a good click and an empty line. If lines were read one at a
// time, the game would already be awake by then.
TEST(ScenarioRun, ReadsEveryLineBeforeAnyRuns) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"jump 3", "unknown line"},
        {"expect colour /Game red",
         "unknown line; the \"expect\" lines are expect active, expect inactive"},
        {"wait soon", "expected seconds from 0 to 86400 (usage: wait S)"},
        {"expect text /Game \"open", "a quote left open"},
        {"expect active Nobody", "no class is named \"Nobody\""},
        {"press RunnerGame.Fly", "RunnerGame has no operation \"Fly\""},
        {"prefs Cash int lots", "an int value is a 32-bit whole number"},
    };
    for (const Case& c : cases) {
        // Taken before the run because the counter is shared by the whole process and earlier
        // tests have already raised it; only the difference means anything.
        const int awakenings = RunnerGame::awakenings;
        const ScenarioResult result = Play(std::string("click /Canvas/Play\n\n") + c.line);
        EXPECT_EQ(result.exitCode, 2) << c.line;
        // rfind from position 0 finds a match only at the very start, so this asks whether the
        // output begins with the message. The usage text that may follow is left open.
        EXPECT_EQ(result.output.rfind("t.scn:3: " + std::string(c.line) + ": " + c.message, 0), 0u)
            << result.output;
        EXPECT_EQ(RunnerGame::awakenings, awakenings) << "the game never started: " << c.line;
    }
}

// Follows a key through each way of ending. Quit is set to 1 click and outlives the restart
// without a Save. Lost is set after that and goes with the crash. Paused survives the crash
// because the game went to the background in between, and Saved because Save was called. The last
// two hold 0, as the clicks started over.
TEST(ScenarioRun, RestartKeepsTheStoreAndCrashLosesWhatWasNotFlushed) {
    const fs::path dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    RunOptions options;
    // Naming the folder lets the second run open the same store; it is also why the test has to
    // remove it.
    options.dataDir = dir.string();
    const ScenarioResult first = Play(R"(
        prefs Launched int 1
        prefs Player text "Big Tony"
        click /Canvas/Play
        call RunnerGame.Keep Quit
        restart
        expect pref Quit 1
        expect field RunnerGame.Launches 1
        call RunnerGame.Keep Lost
        crash
        expect pref Lost missing
        expect pref Launched 1
        call RunnerGame.Keep Paused
        background
        foreground
        crash
        expect pref Paused 0
        call RunnerGame.Keep Saved
        call RunnerGame.Save
        crash
        expect pref Saved 0
        expect pref Player "Big Tony"
    )",
                                      options);
    EXPECT_EQ(first.output, "7 passed, 0 failed\n");
    // A separate run on the same folder must find what the first one left there, and the key lost
    // in the crash must not come back.
    const ScenarioResult next = Play("expect pref Quit 1\nexpect pref Lost missing\n", options);
    EXPECT_EQ(next.output, "2 passed, 0 failed\n") << "the end of a run is a normal quit";
    fs::remove_all(dir);
}

// While in the background, an hour of waiting moves the clock from 10:00 to 11:00 but adds no
// frame. The total is then 3 + 2 = 5 frames and the game time 5 / 60 s, with nothing of the hour
// in it. The `clock +01:30:00` line adds to the clock as it stands, which gives 12:30.
TEST(ScenarioRun, BackgroundStopsFramesWhileRealTimeAndTheClockGoOn) {
    const ScenarioResult result = Play(R"(
        clock set 2026-12-23T10:00:00
        frames 3
        let before = RunnerGame.frames
        background
        wait 3600
        expect field RunnerGame.frames ${before}
        expect field RunnerGame.now "12/23/2026 11:00:00"
        expect log "paused"
        foreground
        frames 2
        expect field RunnerGame.frames 5
        clock +01:30:00
        expect field RunnerGame.now "12/23/2026 12:30:00"
        expect field RunnerGame.gameTime 0.0833333
    )");
    EXPECT_EQ(result.output, "6 passed, 0 failed\n");
}

TEST(ScenarioRun, WaitRunsFramesOfTheStepAndLandsExactly) {
    struct Case {
        double step;
        const char* wait;
        int frames;
        const char* time;
    };
    // When the time is not a whole number of steps, the count is rounded up but the time is still
    // met: 0.5 s at 0.2 s takes 3 frames and ends at 0.5, not 0.6. An exact multiple gets no extra
    // frame (0.75 / 0.25 is 3), and a wait of 0 runs none.
    const Case cases[] = {{1.0 / 60, "1", 60, "1"},
                          {0.2, "0.5", 3, "0.5"},
                          {0.25, "0.75", 3, "0.75"},
                          {0.1, "0", 0, "0"}};
    for (const Case& c : cases) {
        RunOptions options;
        options.step = c.step;
        const std::string script = std::string("wait ") + c.wait +
                                   "\nexpect field RunnerGame.frames " + std::to_string(c.frames) +
                                   "\nexpect field RunnerGame.gameTime " + c.time + "\n";
        EXPECT_EQ(Play(script, options).output, "2 passed, 0 failed\n") << script;
    }
}

// A check placed before the set-up lines makes the game boot early. The memory must then read 512,
// and Launches must still be 1 since the second launch does not carry on from the first. After
// `restart` the roll is the same because the seed of 7 applies again.
TEST(ScenarioRun, SetUpLinesShapeTheLaunchEvenAfterALookAtTheBoot) {
    RunOptions options;
    options.memoryMb = 1024;
    options.seed = 5;
    const ScenarioResult plain =
        Play("expect field RunnerGame.bootMemory 1024\nlet roll = RunnerGame.roll\n", options);
    EXPECT_EQ(plain.output, "1 passed, 0 failed\n");

    // The boot seen by the first check had neither line; the launch starts over with them.
    const ScenarioResult result = Play(R"(
        expect field RunnerGame.bootMemory 1024
        device memory-mb 512
        seed 7
        expect field RunnerGame.bootMemory 512
        expect field RunnerGame.Launches 1
        let roll = RunnerGame.roll
        restart
        expect field RunnerGame.roll ${roll}
    )",
                                       options);
    EXPECT_EQ(result.output, "4 passed, 0 failed\n");
}

// After 2 frames the hook still says no, so the scene is Menu and the level 0. Two more take it
// past 3, and Arena loads with level 3. After the restart 5 frames are enough to satisfy the hook
// again, yet the scene stays Menu: `start` counts for one launch only.
TEST(ScenarioRun, StartLoadsTheSceneOnceTheStartUpHasEnded) {
    // The boot scene's controller stands in for the game's start-up: over after 3 frames.
    auto previous = SetStartUpEnded([](Engine& engine) {
        // No controller is live until the boot scene has woken one, and the hook has to answer
        // "not yet" for that time, hence the null check.
        const RunnerGame* game = Live<RunnerGame>(engine).get();
        return game && game->frames >= 3;
    });
    const ScenarioResult result = Play(R"(
        start Arena level 3
        frames 2
        expect engine scene "Menu"
        expect field LevelSelection.LevelNo 0
        frames 2
        expect engine scene "Arena"
        expect field LevelSelection.LevelNo 3
        restart
        frames 5
        expect engine scene "Menu"
    )");
    // The hook is shared by the process, so it is put back before anything is checked and before
    // the second run below; other tests would otherwise boot under this one's rule.
    SetStartUpEnded(previous);
    EXPECT_EQ(result.output, "5 passed, 0 failed\n") << "a restart boots as usual";

    const ScenarioResult missing = Play("start Nowhere\nframes 1\n");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.output,
              "t.scn:2: frames 1: `start`: no scene \"Nowhere\" in the build list\n");
}

TEST(ScenarioRun, ASceneThatDoesNotLoadStopsTheRun) {
    const ScenarioResult result =
        Play("call RunnerGame.GoTo Broken\nframes 1\nexpect engine scene \"Menu\"\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "t.scn:2: frames 1: a scene did not load:\n"
              "scenes/broken.json: /Sign:Text: unknown field \"colour\"\n");
}

TEST(ScenarioRun, AGameThatCannotStartFailsEvenAnEmptyScenario) {
    RunOptions options;
    options.root = "/nonexistent";
    // Calls RunScenario directly because Play would put the fixture's root back. With only a
    // comment in the script there is no line to blame, so the message has the file name but no
    // line number.
    const ScenarioResult result = RunScenario(options, "t.scn", "# nothing to do\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output.rfind(
                  "t.scn: the application did not start:\ncannot start: scenes/build.json", 0),
              0u)
        << result.output;
}

TEST(ScenarioRun, ABadAdNetworkConfigurationIsReportedAsItself) {
    const fs::path root = MakeTempDir();
    ASSERT_FALSE(root.empty());
    // Works on a copy of the fixture so that the extra configuration file does not reach the other
    // tests, which share the original folder.
    fs::copy(kRoot, root, fs::copy_options::recursive);
    fs::create_directories(root / "config");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the run reads it. 1e400 is well-formed JSON but larger than a double can hold, and it
    // starts at column 13, the place the message must give.
    std::ofstream(root / "config" / "ads.json") << R"({"latency": 1e400})";
    RunOptions options;
    options.root = root.string();
    const ScenarioResult result = RunScenario(options, "t.scn", "frames 1\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output,
              "t.scn:1: frames 1: the application did not start:\n"
              "the ad network configuration cannot be used:\n" +
                  (root / "config" / "ads.json").string() +
                  ": line 1, column 13: number out of range\n");
    fs::remove_all(root);
}

// An ad network set-up that is a link to nothing leaves the network's defaults, and the
// log says why.
TEST(ScenarioRun, AnAdNetworkSetUpLinkedToNothingIsNamedInTheLog) {
    const fs::path root = MakeTempDir();
    ASSERT_FALSE(root.empty());
    fs::copy(kRoot, root, fs::copy_options::recursive);
    fs::create_directories(root / "config");
    // The target comes first and the link second. The target is not created, so the link exists
    // while the file it leads to does not.
    fs::create_symlink(root / "config" / "gone.json", root / "config" / "ads.json");
    RunOptions options;
    options.root = root.string();
    const ScenarioResult result = RunScenario(
        options, "t.scn",
        "frames 1\nexpect log \"" + (root / "config" / "ads.json").string() + " links to " +
            (root / "config" / "gone.json").string() +
            ", which is missing: the ad network's defaults are used\"\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "1 passed, 0 failed\n");
    fs::remove_all(root);
}

// A session that does not hold each frame for the remote configuration (the window's)
// plays on while the fetch runs; placements asked meanwhile behave as switched off, and
// the answer takes effect once it arrives.
TEST(ScenarioRun, ASessionThatDoesNotHoldForTheFetchPlaysOnMeanwhile) {
    // The test decides when the server answers: the handler blocks on this promise until
    // set_value, so "still waiting" is a certain state and not a matter of timing.
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    httplib::Server server;
    // The handler may be called more than once and keeps its own copy, which a shared_future
    // allows and a plain future does not.
    server.Get(".*", [answered](const httplib::Request&, httplib::Response& res) {
        answered.wait();
        res.set_content(R"({"AllAds": true})", "application/json");
    });
    // Binding first gives the free port the system chose, which the options below need; only the
    // serving itself moves to the thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    const fs::path data = MakeTempDir();
    {
        // The inner block makes the session end before the server is stopped and the data folder
        // removed.
        RunOptions options;
        options.remoteConfig = "http://127.0.0.1:" + std::to_string(port) + "/config";
        options.holdForRemoteFetch = false;
        Session session(options, data.string());
        ASSERT_EQ(session.Running().status, Status::Ok);
        // 60 frames make about one second at the default step. Had the session held for the
        // answer, it could not get through them, since the server is not released until later.
        ASSERT_EQ(session.Frames(60).status, Status::Ok);
        EXPECT_GT(session.engine().realTime, 0.9) << "a second of frames ran";
        CallAds* gate = Live<CallAds>(session.engine()).get();
        ASSERT_NE(gate, nullptr);
        EXPECT_TRUE(gate->AwaitingFetch()) << "the server has not answered yet";
        EXPECT_FALSE(GameOf(session.engine()).AllAds);
        answer.set_value();
        // The pause gives the network time to deliver and the frame gives the game a chance to
        // take the answer in. The limit of 600 rounds, at least 3 s in all, turns a fetch that
        // does not finish into a failed check below instead of an endless loop.
        for (int i = 0; i < 600 && gate->AwaitingFetch(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(session.Frames(1).status, Status::Ok);
        }
        EXPECT_FALSE(gate->AwaitingFetch());
        // Half a second more of frames lets the game carry the answer over into its own state
        // before the flags are read.
        ASSERT_EQ(session.Frames(30).status, Status::Ok);
        EXPECT_TRUE(GameOf(session.engine()).dataFetched);
        EXPECT_TRUE(GameOf(session.engine()).AllAds);
        session.Quit();
    }
    // Stopping comes before joining: the thread sits in listen_after_bind until the server stops,
    // so the other order would wait for ever.
    server.stop();
    serving.join();
    fs::remove_all(data);
}

// A refused command line leaves standard output empty, so that anything reading it is not handed
// an error as a result; the reason goes to the error stream.
TEST(ScenarioCommandLine, RejectsBadArgumentsWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* error;
    };
    // The errors are searched for as parts of the text, so a case may give only the words that
    // matter. Options are tried both as `--step=0` and as `--step 1.5`, and the limits from both
    // sides: a step below 0.0001 or above 1, port 0 and port 65536.
    const Case cases[] = {
        {{}, 2, "usage: mobtown COMMAND"},
        {{"fly"}, 2, "mobtown: unknown command \"fly\""},
        {{"run"}, 2, "mobtown run: which scenario file?"},
        {{"run", "a.scn", "b.scn"}, 2, "mobtown run: one scenario file at a time"},
        {{"run", "a.scn", "--seed"}, 2, "mobtown run: --seed needs a value"},
        {{"run", "a.scn", "--step=0"},
         2,
         "mobtown run: --step takes seconds from 0.0001 to 1, not \"0\""},
        {{"run", "a.scn", "--step", "1e-300"}, 2, "--step takes seconds from 0.0001 to 1"},
        {{"run", "a.scn", "--step", "1e-9"}, 2, "--step takes seconds from 0.0001 to 1"},
        {{"run", "a.scn", "--step", "1.5"}, 2, "--step takes seconds from 0.0001 to 1"},
        {{"run", "a.scn", "--remote-config", "https://config.example/"},
         2,
         "--remote-config https://config.example/: https:// is not built into this game"},
        {{"run", "a.scn", "--remote-config=http:///path"}, 2, "no host in the address"},
        {{"play", "--remote-config", "http://127.0.0.1:0/"},
         2,
         "port must be a number from 1 to 65535"},
        {{"run", "a.scn", "--remote-config", "http://h:65536/"}, 2, "port must be a number from 1"},
        {{"run", "a.scn", "--remote-config", "http://h:/"}, 2, "port must be a number from 1"},
        {{"run", "a.scn", "--remote-config", "ftp://h/c.json"}, 2, "only http:// addresses"},
        {{"run", "a.scn", "--memory-mb", "-3"}, 2, "mobtown run: --memory-mb takes a whole number"},
        {{"run", "a.scn", "--fast"}, 2, "mobtown run: unknown option --fast"},
        {{"run", "/nonexistent/a.scn"}, 2, "/nonexistent/a.scn: file:"},
        {{"play", "extra"}, 2, "mobtown play: unknown argument extra"},
        {{"validate", "--root", "/nonexistent"},
         2,
         "mobtown validate: --root /nonexistent: not a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"mobtown"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `words`, so they are collected only after the last
        // insertion; growing the vector later would leave them dangling.
        for (std::string& w : words) argv.push_back(w.data());
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), c.exitCode)
            << words.back();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

// Help that was asked for is a result and not an error: it goes to standard output with exit code
// 0, unlike the usage text shown when the command is missing.
TEST(ScenarioCommandLine, EveryCommandHasItsHelp) {
    for (const char* command : {"run", "play", "validate"}) {
        std::string words[] = {"mobtown", command, "--help"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(3, argv, out, err), 0);
        EXPECT_EQ(out.str().rfind(std::string("usage: mobtown ") + command, 0), 0u) << out.str();
    }
}

// The fixture holds one scene that is broken on purpose. Validating reads it without a run asking
// for it, so the error turns up here, in the same words a scenario gets when it loads that scene.
TEST(ScenarioCommandLine, ValidateReportsEveryErrorOfTheGame) {
    std::string words[] = {"mobtown", "validate", "--root", kRoot};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(4, argv, out, err), 1);
    EXPECT_EQ(out.str(), "scenes/broken.json: /Sign:Text: unknown field \"colour\"\n");

    // A file named on its own is checked alone, so the broken scene next to it does not count and
    // the exit code is 0.
    std::string file = kRoot + "/scenes/menu.json";
    std::string one[] = {"mobtown", "validate", file};
    char* argvOne[] = {one[0].data(), one[1].data(), one[2].data()};
    // A fresh stream, because `out` still holds the error from the first call and the text is
    // compared whole.
    std::ostringstream clean;
    EXPECT_EQ(RunCommandLine(3, argvOne, clean, err), 0);
    EXPECT_EQ(clean.str(), "1 file checked, no errors\n");
}

}  // namespace
}  // namespace mobtown
