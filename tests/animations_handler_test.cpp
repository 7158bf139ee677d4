// The level intro director: level index, memory-tier settings, the environment load,
// each level's intro length, the hand-over to the character, skip and cancel.
#include "level/animations_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/admob_ad_manager.h"
#include "ads/call_ads.h"
#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "core/splash.h"
#include "level/game_manager.h"
#include "menu/level_selection.h"
#include "platform/core/engine.h"
#include "platform/kits/waypoint_follower.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

// A frame of 1/64 s adds up exactly, so "the first frame at or after t" is precise.
constexpr float kFrame = 1.0f / 64;

// A director over five intro roots, with the character parts it hands over and a level
// controller that stays disabled until the hand-over. `directorFields` adds or overrides
// fields of the director.
std::string Scene(const std::string& directorFields = "") {
    // The index in each list is the level index, so entry i of the three lists must name the parts
    // of the same level.
    std::string levels, starts, texts;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        // JSON allows no comma after the last item, so the comma goes in front of each item but
        // the first.
        if (i) levels += ",", starts += ",", texts += ",";
        levels += "\"/Intros/Intro" + n + "\"";
        starts += "\"/StartPoses/Start" + n + "\"";
        texts += "\"/Intros/Intro" + n + "/Texts\"";
    }
    // The intros start inactive, so an active one shows that the director chose it. Intro 0 alone
    // holds the caller, whose follower starts disabled. Its waypoint lies 100 units out, so at
    // speed 2 a walk of one second ends long before it is reached.
    std::string introObjects;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        introObjects += std::string(i ? "," : "") + R"({"name": "Intro)" + n +
                        R"(", "active": false, "children": [{"name": "Texts"})" +
                        (i == 0 ? R"(, {"name": "CallMan", "components": [{"type":
                        "WaypointFollower", "enabled": false, "speed": 2, "waypoints":
                        ["/Intros/Intro0/Waypoint"]}]}, {"name": "Waypoint", "position":
                        [100, 0, 0]})"
                                : "") +
                        "]}";
    }
    // Each start pose differs from the others in both position and yaw: pose 2 is at (2, 0, 10)
    // and turned by 20 degrees. A character sent to the wrong pose therefore fails the comparison.
    std::string startObjects;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        startObjects += std::string(i ? "," : "") + R"({"name": "Start)" + n +
                        R"(", "position": [)" + n + R"(, 0, 10], "rotation": [0, )" +
                        std::to_string(10 * i) + ", 0]}";
    }
    // `directorFields` is spliced in straight after the last field of the director, so a text that
    // isn't empty must begin with a comma. The values here are the opposite of what the hand-over
    // sets: manager, player camera, canvas and hit marker disabled, mesh inactive, black panel
    // active. The character stands at (-50, 0, -50), which is no start pose.
    return R"({"scene": "Intro", "objects": [
      {"name": "Director", "components": [{"type": "AnimationsHandler",
        "Gm": "/Level:GameManager",
        "Levels": [)" +
           levels + R"(], "TpsPlayerStartPoses": [)" + starts + R"(],
        "LvlTextFolders": [)" +
           texts + R"(],
        "SkipBton": "/Hud/SkipBton", "SkipTutorialPanel": "/Hud/SkipTutorialPanel",
        "SkipBtonAnimatior": "/Hud/SkipBton/Hint:Animator",
        "BlackPanel": "/Hud/BlackPanel", "NoNetPanel": "/Hud/NoNetPanel",
        "Lvl2PoliceCallMan": "/Intros/Intro0/CallMan",
        "Lvl1ThingsOff": "/Scenery/Lvl1ThingsOff", "Lvl2ThingsOff": "/Scenery/Lvl2ThingsOff",
        "HitMaker": "/Hud/PlayerHud:HitMarker", "PlayerCanvas": "/Hud/PlayerHud:Canvas",
        "PlayerCamera": "/Rig/PlayerCamera:Camera", "ChaseCamera": "/ChaseCamera:Camera",
        "PlayerMesh": "/Character/Mesh", "PlayerCharacterMainObj": "/Character")" +
           directorFields + R"(}]},
      {"name": "Level", "components": [{"type": "GameManager", "enabled": false}]},
      {"name": "Intros", "children": [)" +
           introObjects + R"(]},
      {"name": "StartPoses", "children": [)" +
           startObjects + R"(]},
      {"name": "Scenery", "children": [{"name": "Lvl1ThingsOff", "active": false},
                                       {"name": "Lvl2ThingsOff", "active": false}]},
      {"name": "Hud", "children": [
        {"name": "SkipBton", "active": false, "children": [
          {"name": "Hint", "components": [{"type": "Animator", "state": "Pulse"}]}]},
        {"name": "SkipTutorialPanel", "active": false},
        {"name": "BlackPanel"},
        {"name": "NoNetPanel", "active": false},
        {"name": "PlayerHud", "components": [{"type": "Canvas", "enabled": false},
                                             {"type": "HitMarker", "enabled": false}]}]},
      {"name": "Rig", "children": [{"name": "PlayerCamera", "components": [
        {"type": "Camera", "enabled": false, "farClipPlane": 300}]}]},
      {"name": "ChaseCamera", "components": [{"type": "Camera", "farClipPlane": 250}]},
      {"name": "Character", "position": [-50, 0, -50], "children": [
        {"name": "Mesh", "active": false}]}
    ]})";
}

// Tests with a single run use `engine` through Load(). Tests that go through several cases build a
// local engine for each, so that no scene object carries over from one case to the next, and they
// leave `director` and `manager` null.
class AnimationsHandlerTest : public ::testing::Test {
  protected:
    // Must stay declared before `engine`, which is given its address: members are destroyed in
    // reverse order, so the state outlives the engine that points to it.
    RunState state;  // every engine of a test plays in it

    // Builds the scene into `engine` and runs its first frame; the environment request
    // is then on its way.
    void Load(const std::string& directorFields = "") {
        // A failed ASSERT returns from Load() but not from the test that called it, and leaves
        // `director` and `manager` null. Values the director reads at its start, such as LevelNo,
        // have to be set before this call, because the first frame runs in it.
        ParseResult parsed = ParseText(Scene(directorFields), "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        director = engine.FindPath("/Director")->GetComponent<AnimationsHandler>();
        manager = engine.FindPath("/Level")->GetComponent<GameManager>();
        Frame();
    }
    // The step is real time. At a time scale of 0.4 one call moves `engine.time` on by 0.4 / 64 s,
    // which is why waits in real time are counted in frames and waits in scaled time use RunTo().
    void Frame() { engine.Step(kFrame); }
    // Frames until the intro has begun; the scaled time it began at.
    double UntilIntroStarts() {
        // Either sign ends the wait: the skip button for a level with an intro, the enabled
        // manager for a direct hand-over. The limit of ten frames keeps a director that does
        // neither from hanging the test, and the checks that follow then fail.
        for (int i = 0; i < 10 && !Active("/Hud/SkipBton") && !manager->enabled(); ++i) Frame();
        return engine.time;
    }
    // Frames until `seconds` of scaled time have passed since `from`, or more.
    void RunTo(double from, double seconds) {
        while (engine.time - from < seconds - 1e-9) Frame();
    }
    // True only if the parents are active too. The path must exist, since the result of the lookup
    // is used unchecked.
    bool Active(const std::string& path) { return engine.FindPath(path)->activeInHierarchy(); }
    // The object's own flag, whatever its parents do. The text folders need this one: after a
    // hand-over their intro is inactive, so Active() would be false whether or not the folder
    // itself was switched off.
    bool ActiveSelf(const std::string& path) { return engine.FindPath(path)->activeSelf(); }
    GameObject* Character() { return engine.FindPath("/Character"); }
    WaypointFollower* CallMan() {
        return engine.FindPath("/Intros/Intro0/CallMan")->GetComponent<WaypointFollower>();
    }
    bool LoggedError(const std::string& needle) {
        // The log belongs to the shared state and not to an engine, so a test with several runs
        // clears it before a run whose errors it wants to look at.
        for (const LogLine& line : state.log.Lines())
            if (line.error && line.text.find(needle) != std::string::npos) return true;
        return false;
    }
    // Both flags are needed: with either one off, a skip hands over at once instead of waiting for
    // a reward.
    void RewardedAdsOn() {
        GameOf(engine).AllAds = true;
        GameOf(engine).reward_Scene_2 = true;
    }

    // The first setting is the root under which the environment prefab is looked up; an engine
    // with a root that doesn't exist logs a failed load.
    Engine engine{EngineSettings{MOBTOWN_ROOT, &state}};
    // Both point to components of the scene in `engine` and are set by Load().
    AnimationsHandler* director = nullptr;
    GameManager* manager = nullptr;
};

TEST_F(AnimationsHandlerTest, EachLevelHandsOverInTheFirstFrameItsIntroHasRun) {
    struct Case {
        int level;
        double seconds;
        int waits;  // each wait ends in the first frame at or after its end
    };
    // The seconds run from the frame in which the skip button appears. A wait can end up to one
    // frame late and the next one starts from there, so three waits in a row may add up to three
    // frames. Level index 1 with its 62.1 s is 3974.4 frames, so it hands over in frame 3975, at
    // 62.109375 s.
    for (Case c : {Case{0, 53.25, 3}, Case{1, 62.1, 1}, Case{2, 30.38, 1}, Case{3, 54.5, 1},
                   Case{4, 36.2, 1}}) {
        SCOPED_TRACE("level index " + std::to_string(c.level));
        Engine run{EngineSettings{MOBTOWN_ROOT, &state}};
        GameOf(run).LevelNo = c.level;
        ParseResult parsed = ParseText(Scene(), "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        auto* gm = run.FindPath("/Level")->GetComponent<GameManager>();
        GameObject* intro = run.FindPath("/Intros/Intro" + std::to_string(c.level));
        GameObject* skip = run.FindPath("/Hud/SkipBton");
        while (!skip->activeSelf()) run.Step(kFrame);
        double start = run.time;
        EXPECT_TRUE(intro->activeSelf());
        // Checks before each step, so the last check falls on the last frame before the end. The
        // margin of 1e-4 keeps rounding from counting a frame that lies exactly on the end as
        // early.
        while (run.time - start < c.seconds - 1e-4) {
            EXPECT_FALSE(gm->enabled()) << "handed over early, at " << run.time - start;
            // EXPECT does not stop the test; without the break, one early hand-over would be
            // reported again for each of the thousands of frames left.
            if (gm->enabled()) break;
            run.Step(kFrame);
        }
        while (!gm->enabled() && run.time - start < c.seconds + 1) run.Step(kFrame);
        // The loop above gives up one second after the due time, so an intro that never ends fails
        // here instead of hanging.
        EXPECT_TRUE(gm->enabled());
        EXPECT_GE(run.time - start, c.seconds - 1e-4);
        // One frame of lateness is allowed for each wait: for level index 1 the limit is 62.115625
        // s, and the hand-over at 62.109375 s is inside it.
        EXPECT_LT(run.time - start, c.seconds + c.waits * kFrame);
        EXPECT_FALSE(intro->activeSelf());
        EXPECT_FALSE(skip->activeSelf());
    }
}

TEST_F(AnimationsHandlerTest, PoliceCallerWalksOnlyInTheSecondAfter21_9Seconds) {
    GameOf(engine).LevelNo = 0;
    Load();
    double start = UntilIntroStarts();
    GameObject* man = CallMan()->gameObject();
    Vec3 home = man->position();
    // 21.9 s is 1401.6 frames. This call stops at frame 1401, the last one before the walk, and
    // the next call at frame 1402, where it begins. In the same way 22.9 s falls between frames
    // 1465 and 1466.
    RunTo(start, 21.9 - kFrame);
    EXPECT_FALSE(CallMan()->enabled());
    RunTo(start, 21.9);
    EXPECT_TRUE(CallMan()->enabled());
    RunTo(start, 22.9 - kFrame);
    EXPECT_TRUE(CallMan()->enabled());
    RunTo(start, 22.9);
    EXPECT_FALSE(CallMan()->enabled());
    Vec3 walked = man->position();
    // The follower is enabled from frame 1402 to frame 1466, which is 64 frames or exactly one
    // second. The tolerance of 2 / 64 is the distance walked in one frame, as the walk may gain or
    // lose one at its ends.
    EXPECT_NEAR(walked.x - home.x, 2.0, 2 * kFrame) << "speed 2 for one second";
    RunTo(start, 40);
    EXPECT_EQ(man->position().x, walked.x) << "the walk is over";
}

TEST_F(AnimationsHandlerTest, LevelWithoutAnIntroHandsOverAtOnce) {
    // The list has entries 0 to 4, so 5 is the first index past its end, 9 is well past it and -1
    // lies before its start.
    for (int level : {5, 9, -1}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        Engine run{EngineSettings{MOBTOWN_ROOT, &state}};
        state.log.Clear();
        GameOf(run).LevelNo = level;
        ParseResult parsed = ParseText(Scene(), "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        auto* gm = run.FindPath("/Level")->GetComponent<GameManager>();
        // "At once" means within three frames, which leaves time for the environment load that
        // comes first.
        for (int i = 0; i < 3 && !gm->enabled(); ++i) run.Step(kFrame);
        EXPECT_TRUE(gm->enabled());
        EXPECT_FALSE(run.FindPath("/Hud/SkipBton")->activeSelf());
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(run.FindPath("/Intros/Intro" + std::to_string(i))->activeSelf());
        EXPECT_TRUE(run.FindPath("/Rig/PlayerCamera")->GetComponent<Camera>()->enabled());
        EXPECT_TRUE(LoggedError("Levels[" + std::to_string(level) + "]"));
        // The start poses have x from 0 to 4, so an x of -50 shows that the character was not
        // moved to any of them.
        EXPECT_EQ(run.FindPath("/Character")->position().x, -50) << "no start pose to go to";
    }
}

TEST_F(AnimationsHandlerTest, TestOverrideChoosesTheLevelWhateverTheListChose) {
    struct Case {
        bool testing;
        int expected;
    };
    for (Case c : {Case{true, 3}, Case{false, 1}}) {
        SCOPED_TRACE(c.testing ? "testing" : "not testing");
        Engine run{EngineSettings{MOBTOWN_ROOT, &state}};
        // Two values named LevelNo compete here: the one in the game state is 1, the director's
        // own field is 3. IsTesting decides which of them ends up in Lvl.
        GameOf(run).LevelNo = 1;
        ParseResult parsed = ParseText(
            Scene(std::string(R"(, "LevelNo": 3, "IsTesting": )") + (c.testing ? "true" : "false")),
            "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        for (int i = 0; i < 3; ++i) run.Step(kFrame);
        auto* ah = run.FindPath("/Director")->GetComponent<AnimationsHandler>();
        EXPECT_EQ(ah->Lvl, c.expected);
        // Going through the five intros also catches a second one left running beside the chosen
        // one.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(run.FindPath("/Intros/Intro" + std::to_string(i))->activeSelf(),
                      i == c.expected);
    }
}

TEST_F(AnimationsHandlerTest, OnlyMemoryTier2GetsRangeTrafficAndScenery) {
    struct Case {
        int tier;
        bool sceneTraffic;
        float farClip;  // of the player camera, whose scene value is 300
        bool traffic;
        bool scenery;
    };
    // Below tier 2 the scene's own values stand, as the two cases of tier 1 show for the traffic.
    // Tier 2 allows traffic although the scene says false, and brings both cameras to 160 from
    // their different scene values of 300 and 250.
    for (Case c : {Case{0, false, 300, false, false}, Case{1, true, 300, true, false},
                   Case{1, false, 300, false, false}, Case{2, false, 160, true, true}}) {
        SCOPED_TRACE("tier " + std::to_string(c.tier));
        Engine run{EngineSettings{MOBTOWN_ROOT, &state}};
        GameOf(run).MemorySize = c.tier;
        ParseResult parsed = ParseText(
            Scene(std::string(R"(, "CanSpawnTraffic": )") + (c.sceneTraffic ? "true" : "false")),
            "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        run.Step(kFrame);
        auto* ah = run.FindPath("/Director")->GetComponent<AnimationsHandler>();
        EXPECT_EQ(ah->CanSpawnTraffic, c.traffic);
        EXPECT_EQ(run.FindPath("/Rig/PlayerCamera")->GetComponent<Camera>()->farClipPlane,
                  c.farClip);
        EXPECT_EQ(run.FindPath("/ChaseCamera")->GetComponent<Camera>()->farClipPlane,
                  c.tier == 2 ? 160 : 250);
        EXPECT_EQ(run.FindPath("/Scenery/Lvl1ThingsOff")->activeSelf(), c.scenery);
        EXPECT_EQ(run.FindPath("/Scenery/Lvl2ThingsOff")->activeSelf(), c.scenery);
    }
}

TEST_F(AnimationsHandlerTest, EnvironmentIsPlacedAtItsOwnPoseBeforeTheIntro) {
    GameOf(engine).LevelNo = 2;
    Load();
    // Load() has run a single frame, in which the environment was requested but the intro not yet
    // begun.
    EXPECT_FALSE(Active("/Intros/Intro2")) << "the intro waits for the environment";
    UntilIntroStarts();
    GameObject* environment = engine.FindPath("/Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_TRUE(environment->activeInHierarchy());
    // The road is nested inside the environment, so its exact position also shows that the root
    // was not shifted when it was placed.
    GameObject* road = engine.FindPath("/Environment/Roads/HarbourRoad");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->position(), (Vec3{480, 0, 120}));
    EXPECT_FALSE(LoggedError("Failed to load Prefab"));
}

TEST_F(AnimationsHandlerTest, MissingEnvironmentIsLoggedAndTheIntroStillPlays) {
    Engine bare{EngineSettings{"/nonexistent", &state}};
    state.log.Clear();
    GameOf(bare).LevelNo = 4;
    ParseResult parsed = ParseText(Scene(), "intro.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint);
    ASSERT_TRUE(bare.Build(*parsed.blueprint, nullptr, true).empty());
    for (int i = 0; i < 3; ++i) bare.Step(kFrame);
    EXPECT_TRUE(LoggedError("Failed to load Prefab from assigned path Prefabs/Environment"));
    EXPECT_EQ(bare.FindPath("/Environment"), nullptr);
    EXPECT_TRUE(bare.FindPath("/Intros/Intro4")->activeSelf());
    EXPECT_TRUE(bare.FindPath("/Hud/SkipBton")->activeSelf());
}

TEST_F(AnimationsHandlerTest, HandOverGivesTheCharacterItsPartsAndStartPose) {
    GameOf(engine).LevelNo = 2;
    Load();
    double start = UntilIntroStarts();
    RunTo(start, 30.38);
    EXPECT_TRUE(manager->enabled());
    EXPECT_FALSE(Active("/Hud/BlackPanel"));
    EXPECT_TRUE(engine.FindPath("/Hud/PlayerHud")->GetComponent<HitMarker>()->enabled());
    EXPECT_TRUE(engine.FindPath("/Hud/PlayerHud")->GetComponent<Canvas>()->enabled());
    EXPECT_TRUE(engine.FindPath("/Rig/PlayerCamera")->GetComponent<Camera>()->enabled());
    EXPECT_TRUE(Active("/Character/Mesh"));
    GameObject* pose = engine.FindPath("/StartPoses/Start2");
    EXPECT_EQ(Character()->position(), pose->position());
    // Start pose 2 has a yaw of 10 * 2 = 20 degrees; the tolerance allows for rounding in the
    // angle.
    EXPECT_NEAR(Character()->eulerAngles().y, 20, 1e-3);
    // This is what tells the two ways of handing over apart: an intro that runs to its end leaves
    // its text folder on, a skip switches it off.
    EXPECT_TRUE(ActiveSelf("/Intros/Intro2/Texts")) << "the end of the intro leaves its texts";
}

TEST_F(AnimationsHandlerTest, SkipWithRewardedAdsOffHandsOverAtOnceAndForGood) {
    struct Case {
        bool allAds;
        bool rewardScene2;
    };
    // These are the combinations in which at least one flag is off. The one with both on is the
    // subject of the next test.
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.allAds) + std::to_string(c.rewardScene2));
        Engine run{EngineSettings{MOBTOWN_ROOT, &state}};
        GameOf(run).AllAds = c.allAds;
        GameOf(run).reward_Scene_2 = c.rewardScene2;
        GameOf(run).LevelNo = 3;
        ParseResult parsed = ParseText(Scene(), "intro.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(run.Build(*parsed.blueprint, nullptr, true).empty());
        GameObject* skip = run.FindPath("/Hud/SkipBton");
        while (!skip->activeSelf()) run.Step(kFrame);
        // 64 frames are one second, so the skip comes while the intro's wait of 54.5 s is still
        // running.
        for (int i = 0; i < 64; ++i) run.Step(kFrame);
        auto* ah = run.FindPath("/Director")->GetComponent<AnimationsHandler>();
        ah->SkipBtonFn();
        // The kind of reward is recorded even when no ad is asked for. The checks from here on run
        // without a step in between, so the hand-over has to happen inside the call.
        EXPECT_EQ(GameOf(run).Reward, reward_kind::SkipIntro);
        EXPECT_TRUE(run.FindPath("/Level")->GetComponent<GameManager>()->enabled());
        EXPECT_FALSE(skip->activeSelf());
        EXPECT_FALSE(run.FindPath("/Intros/Intro3")->activeSelf());
        EXPECT_FALSE(run.FindPath("/Intros/Intro3/Texts")->activeSelf());
        GameObject* character = run.FindPath("/Character");
        EXPECT_EQ(character->position(), run.FindPath("/StartPoses/Start3")->position());
        // The intro routine is over: its end does not put the character back later.
        character->SetPosition({7, 7, 7});
        // 64 * 60 frames are 60 s, which carries the run past the 54.5 s at which the intro would
        // have ended.
        for (int i = 0; i < 64 * 60; ++i) run.Step(kFrame);
        EXPECT_EQ(character->position(), (Vec3{7, 7, 7}));
    }
}

TEST_F(AnimationsHandlerTest, SkipWithRewardedAdsOnWaitsForTheReward) {
    RewardedAdsOn();
    GameOf(engine).LevelNo = 1;
    Load();
    double start = UntilIntroStarts();
    RunTo(start, 5);
    director->SkipBtonFn();
    EXPECT_EQ(GameOf(engine).Reward, reward_kind::SkipIntro);
    EXPECT_FALSE(manager->enabled()) << "no reward yet";
    RunTo(start, 10);
    EXPECT_TRUE(Active("/Intros/Intro1")) << "the intro keeps playing";
    // Stands in for the ad's reward arriving. The grant runs the hand-over before it returns, so
    // the checks below need no frame.
    EXPECT_TRUE(RewardGrants::Run(engine, reward_kind::SkipIntro));
    EXPECT_TRUE(manager->enabled());
    EXPECT_FALSE(Active("/Intros/Intro1"));
    EXPECT_FALSE(ActiveSelf("/Intros/Intro1/Texts"));
    Character()->SetPosition({7, 7, 7});
    // Level index 1 would end at 62.1 s, so by 70 s a routine still running would have put the
    // character back at its start pose.
    RunTo(start, 70);
    EXPECT_EQ(Character()->position(), (Vec3{7, 7, 7})) << "the intro routine was stopped";
}

TEST_F(AnimationsHandlerTest, RewardAfterTheIntroEndedRepeatsTheHandOver) {
    RewardedAdsOn();
    GameOf(engine).LevelNo = 4;
    Load();
    double start = UntilIntroStarts();
    // The reward is asked for during the intro but granted only after it has ended, so the grant
    // meets a level that is already handed over.
    director->SkipBtonFn();
    RunTo(start, 36.2);
    ASSERT_TRUE(manager->enabled());
    EXPECT_TRUE(ActiveSelf("/Intros/Intro4/Texts"));
    // Moved off the start pose so that the second hand-over can be seen: the grant brings the
    // character back to (4, 0, 10).
    Character()->SetPosition({7, 7, 7});
    EXPECT_TRUE(RewardGrants::Run(engine, reward_kind::SkipIntro));
    EXPECT_EQ(Character()->position(), engine.FindPath("/StartPoses/Start4")->position());
    EXPECT_FALSE(ActiveSelf("/Intros/Intro4/Texts"));
}

TEST_F(AnimationsHandlerTest, SkipRewardWithoutADirectorIsDropped) {
    // Load() is not called, so no director exists to take the reward, and Run() reports this by
    // returning false.
    EXPECT_FALSE(RewardGrants::Run(engine, reward_kind::SkipIntro));
}

TEST_F(AnimationsHandlerTest, CancelSlowsTimeForThreeRealSecondsAndStopsTheIntro) {
    GameOf(engine).LevelNo = 2;
    Load();
    double start = UntilIntroStarts();
    RunTo(start, 2);
    director->SkipCancelFn();
    Animator* hint = engine.FindPath("/Hud/SkipBton/Hint")->GetComponent<Animator>();
    EXPECT_FALSE(hint->enabled());
    EXPECT_FALSE(hint->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(engine.timeScale, 0.4f);
    EXPECT_TRUE(Active("/Hud/SkipTutorialPanel"));
    // 3 s of real time are 192 steps. After 191 the slow motion must still be on, and the next
    // step ends it. Scaled time moves on by only about 1.2 s meanwhile, so a wait in scaled time
    // would fail here.
    for (int i = 0; i < 3 * 64 - 1; ++i) engine.Step(kFrame);
    EXPECT_FLOAT_EQ(engine.timeScale, 0.4f) << "just before 3 s of real time";
    engine.Step(kFrame);
    EXPECT_EQ(engine.timeScale, 1.0f);
    EXPECT_FALSE(Active("/Hud/SkipTutorialPanel"));
    // Far beyond the 30.38 s of this level's intro, so a routine still alive would have handed
    // over by now.
    RunTo(start, 120);
    EXPECT_FALSE(manager->enabled()) << "a cancelled intro does not end by itself";
    EXPECT_TRUE(Active("/Hud/SkipBton")) << "the skip button is the way on";
    director->SkipBtonFn();
    EXPECT_TRUE(manager->enabled());
}

TEST_F(AnimationsHandlerTest, SkipDuringTheCancelsSlowMotionRestoresTime) {
    GameOf(engine).LevelNo = 2;
    Load();
    UntilIntroStarts();
    director->SkipCancelFn();
    for (int i = 0; i < 64; ++i) Frame();
    // Makes sure the slow motion is still on after one of its three real seconds; otherwise the
    // check for a time scale of 1 would prove nothing.
    ASSERT_FLOAT_EQ(engine.timeScale, 0.4f);
    director->SkipBtonFn();
    EXPECT_TRUE(manager->enabled());
    // No frame has passed since the skip, so the skip itself must restore the time scale and hide
    // the panel instead of leaving them to the cancel's own wait.
    EXPECT_EQ(engine.timeScale, 1.0f);
    EXPECT_FALSE(Active("/Hud/SkipTutorialPanel"));
}

TEST_F(AnimationsHandlerTest, SkipDelyShowsTheHintThenSkipsFiveSecondsLater) {
    GameOf(engine).LevelNo = 3;
    Load();
    double start = UntilIntroStarts();
    Animator* hint = engine.FindPath("/Hud/SkipBton/Hint")->GetComponent<Animator>();
    // The hint starts switched on in the scene. It is switched off first so that the checks below
    // show the operation turning it on.
    hint->SetEnabled(false);
    hint->gameObject()->SetActive(false);
    // The operation is looked up by name in the type's table, which gives null for an unknown
    // name, and is then invoked on the director with no arguments.
    const OpInfo* op = AnimationsHandler::StaticType().FindOp("SkipDely");
    ASSERT_NE(op, nullptr);
    op->invoke(director, {});
    EXPECT_TRUE(hint->enabled());
    EXPECT_TRUE(hint->gameObject()->activeSelf());
    // 5 s are exactly 320 frames: at frame 319 nothing has been handed over yet, at frame 320 it
    // has.
    RunTo(start, 5 - kFrame);
    EXPECT_FALSE(manager->enabled());
    RunTo(start, 5);
    EXPECT_TRUE(manager->enabled());
    // The text folder is off, so the hand-over came by way of a skip and not from the end of the
    // intro, which is due at 54.5 s.
    EXPECT_FALSE(ActiveSelf("/Intros/Intro3/Texts"));
}

TEST_F(AnimationsHandlerTest, NoNetPanelDelyShowsTheNoticeForOneAndAHalfSeconds) {
    Load();
    // No frame runs between this reading and the call, so both count from the same moment. 1.5 s
    // are exactly 96 frames: the panel is still up at frame 95 and gone at frame 96.
    double start = engine.time;
    const OpInfo* op = AnimationsHandler::StaticType().FindOp("NoNetPanelDely");
    ASSERT_NE(op, nullptr);
    op->invoke(director, {});
    EXPECT_TRUE(Active("/Hud/NoNetPanel"));
    RunTo(start, 1.5 - kFrame);
    EXPECT_TRUE(Active("/Hud/NoNetPanel"));
    RunTo(start, 1.5);
    EXPECT_FALSE(Active("/Hud/NoNetPanel"));
}

}  // namespace
}  // namespace mobtown
