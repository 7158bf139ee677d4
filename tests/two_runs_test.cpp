// Two runs in one process, side by side: each engine plays on its own log, device clock,
// random source, save store, input and control scheme, and stepping one never shows in
// the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/kits/vehicle.h"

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

}  // namespace
}  // namespace mobtown
