// Traffic lights and right of way: a car stops at the stop line on red and goes on green,
// and on the city's own map the traffic never runs into itself while cars whose ways do
// not cross go through a junction together.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "city_fixture.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/road_network.h"
#include "platform/kits/traffic.h"
#include "platform/kits/traffic_signals.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

// A crossroads in the middle (junction 1) of an avenue running along x, with a side
// street across it; one car joins the avenue's eastbound kerb lane far to the west.
constexpr const char* kCrossroads = R"([
  {"name": "City", "components": [{"type": "RoadNetwork",
    "junctions": [[-150, 0, 0], [0, 0, 0], [150, 0, 0], [0, 0, 150], [0, 0, -150]],
    "roads": [{"from": 0, "to": 1, "lanes": 4, "width": 14}, {"from": 1, "to": 2, "lanes": 4, "width": 14},
              {"from": 1, "to": 3}, {"from": 1, "to": 4}]}]},
  {"name": "TrafficCars"},
  {"name": "Start", "position": [-130, 0, -5.25], "rotation": [0, 90, 0]},
  {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": 1,
    "spawnPoints": ["/Start"]}]},
  {"name": "Spawner", "components": [{"type": "TrafficSpawner",
    "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars", "maxCars": 1,
    "hiddenRadius": 0, "spawnRadius": 1000, "despawnRadius": 5000}]}
])";

// Leaves out cars already marked as destroyed, which can still be in the parent's list of
// children. The pointers are not owned, so they must not be used once a car is gone.
std::vector<TrafficCar*> CarsUnder(GameObject* parent) {
    std::vector<TrafficCar*> cars;
    for (const auto& child : parent->children())
        if (auto* car = child->GetComponent<TrafficCar>(); car && !child->IsDestroyed())
            cars.push_back(car);
    return cars;
}

bool Touching(const GameObject& a, const GameObject& b) {
    // Two boxes can touch at most when their centres are one full diagonal apart, and a diagonal
    // is shorter than length plus width. The cheap distance test therefore drops no touching pair
    // and spares most pairs the exact one.
    constexpr float kApart = TrafficCar::kLength + TrafficCar::kWidth;  // farther never touch
    if (ground::DistanceSquared(a.position(), b.position()) > kApart * kApart) return false;
    return ground::BoxesOverlap(a.position(), ground::Forward(a.rotation()), TrafficCar::kLength / 2,
                                TrafficCar::kWidth / 2, b.position(), ground::Forward(b.rotation()),
                                TrafficCar::kLength / 2, TrafficCar::kWidth / 2, 0);
}

// Each test builds its own engine on `run`, since one needs a made-up root and the other the
// game's files.
class TrafficLightsTest : public ::testing::Test {
  protected:
    RunState run;
    void SetUp() override {
        run.log.Clear();
        // A fixed seed makes the traffic's draws from this source repeat, so a failure can be run
        // again.
        run.random.Seed(5);
    }
};

TEST_F(TrafficLightsTest, ACarStopsBehindTheStopLineOnRedAndGoesOnGreen) {
    Engine engine{EngineSettings{"/nonexistent", &run}};
    ParseResult parsed = ParseText(std::string(R"({"scene": "Lights", "objects": )") + kCrossroads + "}",
                                   "lights.json", FileKind::Scene);
    ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
    ASSERT_TRUE(engine.Build(*parsed.blueprint, nullptr, true).empty());
    const RoadNetwork& network = *engine.FindPath("/City")->GetComponent<RoadNetwork>();
    TrafficSignals& signals = engine.GetSystem<TrafficSignals>();
    ASSERT_TRUE(signals.Signalled(network, 1)) << "an avenue crossroads has lights";
    EXPECT_FALSE(signals.Signalled(network, 0)) << "the avenue's dead end has none";
    // Junction 1 stands at x = 0 and the car comes from the west, so its stop line lies at a
    // negative x, as far out as the reach.
    const float stopLine = -signals.StopLineReach(network, 1);

    bool stoodAtTheLine = false, wentOnGreen = false;
    // At most 90 seconds of game time, cut short once the car has stood at red and then entered
    // the junction.
    for (int frame = 0; frame < 60 * 90 && !wentOnGreen; ++frame) {
        engine.Step(kFrame);
        const std::vector<TrafficCar*> cars = CarsUnder(engine.FindPath("/TrafficCars"));
        ASSERT_EQ(cars.size(), 1u);
        const TrafficCar& car = *cars[0];
        // Junction 1 as seen from road 0, the arm the car arrives by. It is read after the step,
        // together with the car's new position.
        const Lamp lamp = signals.LampFor(network, 1, 0, Time::time());
        // The position is the middle of the car. It heads along +x on this road, so half a length
        // further is its front.
        const float front = car.gameObject()->position().x + TrafficCar::kLength / 2;
        if (car.where.crossing) {
            EXPECT_NE(lamp, Lamp::Red) << "it went into the junction on red";
            // Entering counts only after a stop at the line. The car therefore has to meet a red
            // light on its way: one that found green would go through without having stood, and
            // the test would fail.
            wentOnGreen = stoodAtTheLine && car.where.junction == 1;
            continue;
        }
        // Outside a junction the car must still be on road 0, because the comparison with the stop
        // line makes sense on that road alone.
        ASSERT_EQ(car.where.road, 0) << "still on its way in";
        if (lamp == Lamp::Red) {
            // The front may reach 5 cm beyond the line before it counts as overrun.
            EXPECT_LE(front, stopLine + 0.05f) << "past the stop line on red, at " << Time::time();
            // Standing means a speed of exactly 0 with the front less than 1.5 m short of the
            // line, so a halt further back does not pass as stopping for the light.
            if (car.speed == 0 && front > stopLine - 1.5f) stoodAtTheLine = true;
        }
    }
    EXPECT_TRUE(stoodAtTheLine) << "it came to stand at the stop line while the light was red";
    EXPECT_TRUE(wentOnGreen) << "and went on when it turned green";
}

// Ten minutes of a full city's traffic on the game's own map.
TEST_F(TrafficLightsTest, TenMinutesOfCityTrafficNeverOverlapAndSharesJunctions) {
    // The real root is needed here, as the city's map comes from the game's own files.
    Engine engine{EngineSettings{MOBTOWN_ROOT, &run}};
    ASSERT_TRUE(BuildInTheCity(engine, R"({"scene": "City", "objects": [
      {"name": "TrafficCars"},
      {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": 64}]},
      {"name": "Spawner", "position": [60, 0, 120], "components": [{"type": "TrafficSpawner",
        "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars", "maxCars": 64,
        "hiddenRadius": 0, "spawnRadius": 260, "despawnRadius": 5000}]}]})"));
    const RoadNetwork* network = RoadNetwork::Active(engine);
    ASSERT_TRUE(network);
    TrafficSignals& signals = engine.GetSystem<TrafficSignals>();
    GameObject* parent = engine.FindPath("/TrafficCars");

    int overlaps = 0, onRed = 0, shared = 0, sharedAtLights = 0;
    // One counter for each junction, allocated once and set back to zero in every frame.
    std::vector<int> inJunction(network->junctions.Count());
    // 60 frames a second for 600 seconds make 36,000 steps.
    for (int frame = 0; frame < 60 * 600; ++frame) {
        // Where each car stood, for the ones that go into a junction this frame.
        std::vector<std::pair<TrafficCar*, bool>> before;
        // The state before the step is kept so that going in can be told from being in. These
        // pointers are read again after the step, which relies on the step destroying no car.
        for (TrafficCar* car : CarsUnder(parent)) before.emplace_back(car, car->where.crossing);
        engine.Step(kFrame);
        // A car counts when it changes from not crossing to crossing while its lamp is red. One
        // that went in earlier and is still inside when the light turns red has done nothing wrong
        // and is left out.
        for (auto [car, wasCrossing] : before)
            if (!wasCrossing && car->where.crossing &&
                signals.LampFor(*network, car->where.junction, car->where.road, Time::time()) ==
                    Lamp::Red)
                ++onRed;
        const std::vector<TrafficCar*> cars = CarsUnder(parent);
        std::fill(inJunction.begin(), inJunction.end(), 0);
        for (size_t i = 0; i < cars.size(); ++i) {
            if (cars[i]->where.crossing) ++inJunction[cars[i]->where.junction];
            // Starting at i + 1 looks at each pair once: 64 cars give 2,016 pairs a frame. A pair
            // that stays in contact adds one in each frame it lasts.
            for (size_t j = i + 1; j < cars.size(); ++j)
                if (Touching(*cars[i]->gameObject(), *cars[j]->gameObject())) ++overlaps;
        }
        for (int j = 0; j < network->junctions.Count(); ++j)
            if (inJunction[j] > 1) {
                // Counts junctions, not frames: two junctions shared in the same frame add two.
                ++shared;
                // Signalled gives a bool, which adds 1 for a junction with lights and 0 for one
                // without.
                sharedAtLights += signals.Signalled(*network, j);
            }
    }
    // The full number is still there at the end, so the zeros below are not owed to a street that
    // emptied.
    EXPECT_EQ(CarsUnder(parent).size(), 64u);
    EXPECT_EQ(overlaps, 0) << "frames in which two cars touched";
    EXPECT_EQ(onRed, 0) << "cars that went into a junction on red";
    EXPECT_GT(shared, 0) << "frames with more than one car in one junction";
    EXPECT_GT(sharedAtLights, 0) << "... also at a junction with lights";
    // `shared` includes the junctions with lights, so it can be larger only if a junction without
    // lights was shared at some time.
    EXPECT_GT(shared, sharedAtLights) << "... and at one without";
}

}  // namespace
}  // namespace mobtown
