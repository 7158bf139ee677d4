// Two runs in one process, side by side: each engine plays on its own log, device clock,
// random source, save store, input, control scheme, services' callbacks and game state,
// and stepping one never shows in the other.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/reward_grants.h"
#include "core/game_state.h"
#include "menu/level_selection.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/live.h"
#include "platform/kits/vehicle.h"
#include "platform/services/ad_network.h"
#include "platform/services/remote_config.h"

namespace mobtown {
namespace {

// Every frame: a random draw, the clock and the stick as its run gives them, one more
// frame counted in the store and a log line.
class RunProbe : public Script {
    MOBTOWN_COMPONENT(RunProbe, Script)
  public:
    std::vector<int> draws;
    DateTime seen;
    void Update() override {
        Engine& run = engine();
        draws.push_back(run.random().Range(0, 1000000));
        seen = run.clock().Now();
        run.prefs().SetInt("Frames", run.prefs().GetInt("Frames", 0) + 1);
        run.log().Info("stick " + std::to_string(run.input().move().x));
    }
};

MOBTOWN_TYPE(RunProbe)
void RunProbe::Describe(Describer<RunProbe>&) {}

std::vector<int> Draws(std::uint64_t seed, int count) {
    Random random;
    random.Seed(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random.Range(0, 1000000));
    return draws;
}

TEST(TwoRuns, EachEngineKeepsItsOwnDeviceStoreLogAndInput) {
    RunState first, second;
    first.clock.Set(*DateTime::FromParts(2026, 3, 1, 9));
    second.clock.Set(*DateTime::FromParts(2027, 8, 15, 21));
    first.random.Seed(1);
    second.random.Seed(2);
    first.prefs.SetInt("Frames", 100);
    Engine a{EngineSettings{"/nonexistent", &first}};
    Engine b{EngineSettings{"/nonexistent", &second}};
    RunProbe* inA = a.CreateObject("Probe")->AddComponent<RunProbe>();
    RunProbe* inB = b.CreateObject("Probe")->AddComponent<RunProbe>();
    a.input().GiveMove({0.5f, 0}, false);
    b.state<MobileControl>().SetMode(MobileControl::Tilt);

    // Interleaved: one frame of a second in a, two of half a second in b.
    for (int i = 0; i < 3; ++i) {
        a.Step(1);
        b.Step(0.5f);
        b.Step(0.5f);
    }

    EXPECT_EQ(inA->draws, Draws(1, 3));
    EXPECT_EQ(inB->draws, Draws(2, 6));
    EXPECT_EQ(inA->seen, *DateTime::FromParts(2026, 3, 1, 9, 0, 3));
    EXPECT_EQ(inB->seen, *DateTime::FromParts(2027, 8, 15, 21, 0, 3));
    EXPECT_EQ(first.prefs.GetInt("Frames", 0), 103);
    EXPECT_EQ(second.prefs.GetInt("Frames", 0), 6);
    ASSERT_EQ(first.log.Lines().size(), 3u);
    ASSERT_EQ(second.log.Lines().size(), 6u);
    EXPECT_EQ(first.log.Lines().back().text, "stick 0.500000");
    EXPECT_EQ(second.log.Lines().back().text, "stick 0.000000");
    EXPECT_EQ(a.state<MobileControl>().Mode(), MobileControl::TouchButtons);
    EXPECT_EQ(b.state<MobileControl>().Mode(), MobileControl::Tilt);
}

// A field of the run reads as a class-level field, from the engine the runner names.
TEST(TwoRuns, ARunFieldReadsFromTheEngineItIsAskedOf) {
    Engine a{EngineSettings{"/nonexistent"}};
    Engine b{EngineSettings{"/nonexistent"}};
    b.state<MobileControl>().SetMode(MobileControl::Joystick);
    const FieldInfo* mode = MobileControl::StaticType().FindField("mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->isStatic);
    EXPECT_EQ(mode->read(&a).number, MobileControl::TouchButtons);
    EXPECT_EQ(mode->read(&b).number, MobileControl::Joystick);
    ASSERT_TRUE(mode->assign(&a, Arg(MobileControl::SteeringWheel)));
    EXPECT_EQ(a.state<MobileControl>().Mode(), MobileControl::SteeringWheel);
    EXPECT_EQ(b.state<MobileControl>().Mode(), MobileControl::Joystick);
}

// The services of a run post to that run's queue, from the game thread or a worker, and
// only that run's frames run what they posted.
TEST(TwoRuns, EachRunDrainsOnlyTheCallbacksOfItsOwnServices) {
    Engine a{EngineSettings{"/nonexistent"}};
    Engine b{EngineSettings{"/nonexistent"}};
    AdNetwork adsOfA{a.mainThread()};
    RemoteConfigClient configOfB{b.mainThread()};
    std::vector<std::string> ran;
    adsOfA.Initialize([&] { ran.push_back("ads of a"); });
    configOfB.CheckAndFixDependencies([&](DependencyStatus) { ran.push_back("config of b"); });
    std::thread worker([&] { a.mainThread().Post([&] { ran.push_back("worker of a"); }); });
    worker.join();
    b.Step(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"config of b"}));
    a.Step(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"config of b", "ads of a", "worker of a"}));
    b.Step(1.0f / 60);
    a.Step(1.0f / 60);
    EXPECT_EQ(ran.size(), 3u) << "each callback runs once";
}

// The game's state across scenes, its live controllers and its reward grants belong to
// one run: what one run chose, switched on or replaced, the other never sees.
TEST(TwoRuns, EachRunKeepsItsOwnGameStateControllersAndGrants) {
    Engine a{EngineSettings{"/nonexistent"}};
    Engine b{EngineSettings{"/nonexistent"}};
    const FieldInfo* levelNo = LevelSelection::StaticType().FindField("LevelNo");
    ASSERT_TRUE(levelNo && levelNo->isStatic);
    ASSERT_TRUE(levelNo->assign(&a, Arg{3}));
    GameOf(a).AllAds = true;
    GameOf(b)._index = 2;
    EXPECT_EQ(levelNo->read(&a).number, 3);
    EXPECT_EQ(levelNo->read(&b).number, 0);
    EXPECT_FALSE(GameOf(b).AllAds);
    EXPECT_EQ(GameOf(a)._index, 0);

    auto* probe = a.CreateObject("Probe")->AddComponent<RunProbe>();
    Live<RunProbe>(a) = probe;
    EXPECT_EQ(Live<RunProbe>(a).get(), probe);
    EXPECT_FALSE(Live<RunProbe>(b)) << "b has no live controller of a's";

    int granted = 0;
    RewardGrants::Replace(a, reward_kind::PayTax, [&](Engine& run) {
        ++granted;
        return &run == &a;
    });
    EXPECT_TRUE(RewardGrants::Run(a, reward_kind::PayTax));
    EXPECT_FALSE(RewardGrants::Run(b, reward_kind::PayTax)) << "no level plays in b";
    EXPECT_EQ(granted, 1) << "b keeps the game's own grant";
}

}  // namespace
}  // namespace mobtown
