// The autopilot at the wheel behind a traffic car that stands or crawls in its lane: it
// goes round by the lane to its left and pulls back in where the road lets it, waits
// behind where it does not (a car coming the other way, a junction close ahead), and
// never touches a traffic car either way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/bot/autopilot.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/device/random.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

constexpr float kFrame = 1.0f / 60;

// A straight road east from the origin, a junction at x = 200 with a road off to the
// north, the player's car on the road at x = 60 driving the route to x = 800, and the
// traffic's spawn points (each a car that joins there); traffic at the given pace.
std::string Road(int lanes, float width, float carZ, float cruise, const std::string& spawns) {
    const std::string l = std::to_string(lanes), w = std::to_string(width);
    const std::string z = std::to_string(carZ);
    std::string points = "[", names = "[";
    int n = 0;
    for (size_t at = 0; at < spawns.size(); at = spawns.find(';', at) + 1) {
        const std::string spawn = spawns.substr(at, spawns.find(';', at) - at);
        const std::string name = "Spawn" + std::to_string(++n);
        points += std::string(n > 1 ? ", " : "") + R"({"name": ")" + name + R"(", )" + spawn + "}";
        names += std::string(n > 1 ? ", " : "") + R"("/Spawns/)" + name + R"(")";
        if (spawns.find(';', at) == std::string::npos) break;
    }
    return R"([
      {"name": "City", "components": [{"type": "RoadNetwork",
        "junctions": [[0, 0, 0], [200, 0, 0], [900, 0, 0], [200, 0, 300]],
        "roads": [{"from": 0, "to": 1, "lanes": )" +
           l + R"(, "width": )" + w + R"(},
                  {"from": 1, "to": 2, "lanes": )" +
           l + R"(, "width": )" + w + R"(},
                  {"from": 1, "to": 3}]}]},
      {"name": "Car", "position": [60, 0, )" +
           z + R"(], "rotation": [0, 90, 0], "components": [
        {"type": "Rigidbody", "mass": 1200, "drag": 0.01},
        {"type": "Collider", "size": [2, 1.5, 4.5]},
        {"type": "CarController", "topSpeed": 60, "maxEngineTorque": 220, "highSpeedSteerSpeed": 110}]},
      {"name": "Goal", "position": [800, 0, )" +
           z + R"(]},
      {"name": "Route", "components": [{"type": "RouteDrawer", "start": "/Car", "destination": "/Goal"}]},
      {"name": "Chase", "components": [{"type": "ChaseCamera", "target": "/Car:CarController"}]},
      {"name": "Hud", "components": [{"type": "DrivingControls"}]},
      {"name": "Spawns", "children": )" +
           points + R"(]},
      {"name": "TrafficCars"},
      {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "cruiseSpeed": )" +
           std::to_string(cruise) + R"(, "maxCars": )" + std::to_string(n) + R"(,
        "spawnPoints": )" +
           names + R"(]}]},
      {"name": "Spawner", "components": [{"type": "TrafficSpawner",
        "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars",
        "playerCars": ["/Car"], "hiddenRadius": 0, "spawnRadius": 0}]}
    ])";
}

// Spawn points: in the lane of the car's way (facing east) or the oncoming one.
std::string East(float x, float z) {
    return R"("position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
           R"(], "rotation": [0, 90, 0])";
}
std::string West(float x, float z) {
    return R"("position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
           R"(], "rotation": [0, -90, 0])";
}

class AutopilotLaneTest : public ::testing::Test {
  protected:
    RunState run;
    void SetUp() override {
        run.log.Clear();
        run.random.Seed(5);
    }

    // A fresh world and a fresh bot for each road.
    void Load(const std::string& objects) {
        bot = std::make_unique<Autopilot>();
        engine.reset();
        engine = std::make_unique<Engine>(EngineSettings{"/nonexistent", &run});
        touches = 0;
        mostLeft = -1e9f;
        ParseResult parsed = ParseText(R"({"scene": "Lane", "objects": )" + objects + "}",
                                       "lane.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine->Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        car = engine->FindPath("/Car");
        engine->state<MobileControl>().SetMode(scheme);  // a new engine starts with the default
        engine->Step(kFrame);
    }
    GameObject* Traffic(int k) { return engine->FindPath("/TrafficCars")->children()[k].get(); }

    // Plays `seconds` at the wheel; counts the frames in which the car's box touched a
    // traffic car's, and notes how far left it went (the road's middle line is z = 0).
    void Play(float seconds) {
        for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
            bot->Play(*engine, kFrame);
            engine->Step(kFrame);
            const Vec3 at = car->position();
            mostLeft = std::max(mostLeft, at.z);
            for (const auto& other : engine->FindPath("/TrafficCars")->children())
                touches +=
                    ground::BoxesOverlap(at, ground::Forward(car->rotation()), 2.25f, 1,
                                         other->position(), ground::Forward(other->rotation()),
                                         TrafficCar::kLength / 2, TrafficCar::kWidth / 2, 0);
        }
    }
    float Speed() { return car->GetComponent<Rigidbody>()->speed(); }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Autopilot> bot;
    GameObject* car = nullptr;
    int scheme = MobileControl::SteeringWheel;  // the game's first scheme
    int touches = 0;
    float mostLeft = -1e9f;  // the car's z: the middle line is z = 0
};

TEST_F(AutopilotLaneTest, ItGoesRoundACarThatStandsOrCrawlsAndPullsBackIn) {
    struct Case {
        const char* name;
        int lanes;
        float width, lane;  // the kerb lane of the car's way at z = -lane
        float cruise;
        bool overTheMiddle;  // passes by the oncoming lane
    } cases[] = {
        {"a car standing, one lane each way", 2, 9, 2.25f, 0, true},
        {"a car crawling, one lane each way", 2, 9, 2.25f, 3, true},
        {"a car standing, two lanes each way", 4, 14, 5.25f, 0, false},
    };
    // With the steering wheel the game starts with, and with the touch arrows, which only
    // turn the wheels full left or right.
    for (const int scheme : {MobileControl::SteeringWheel, MobileControl::TouchButtons})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", scheme " + std::to_string(scheme));
            this->scheme = scheme;  // the run that Load starts plays with it
            ASSERT_NO_FATAL_FAILURE(
                Load(Road(c.lanes, c.width, -c.lane, c.cruise, East(110, -c.lane))));
            ASSERT_EQ(engine->FindPath("/TrafficCars")->children().size(), 1u);
            GameObject* slow = Traffic(0);
            ASSERT_NEAR(slow->position().z, -c.lane, 0.1) << "the traffic car is in the car's lane";
            Play(14);
            EXPECT_EQ(touches, 0) << "frames touching the traffic car";
            EXPECT_GT(car->position().x, slow->position().x + 10) << "it got past";
            EXPECT_NEAR(car->position().z, -c.lane, 0.8) << "and back into its lane";
            EXPECT_GT(Speed(), 8) << "and drives on";
            if (c.overTheMiddle)
                EXPECT_GT(mostLeft, 1.5f) << "it passed by the oncoming lane";
            else
                EXPECT_LT(mostLeft, -0.8f) << "it passed in the other lane of its way";
        }
}

TEST_F(AutopilotLaneTest, ItWaitsBehindWherePassingIsNotSafe) {
    struct Case {
        const char* name;
        std::string spawns;
    } cases[] = {
        {"a car coming the other way", East(120, -2.25f) + ";" + West(175, 2.25f)},
        {"a junction close ahead", East(185, -2.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The oncoming car stands too: the way past stays blocked.
        ASSERT_NO_FATAL_FAILURE(Load(Road(2, 9, -2.25f, 0, c.spawns)));
        GameObject* ahead = Traffic(0);
        Play(25);
        EXPECT_EQ(touches, 0) << "frames touching a traffic car";
        EXPECT_LT(Speed(), 0.3f) << "it waits";
        const float gap = ahead->position().x - car->position().x - TrafficCar::kLength;
        EXPECT_GT(gap, 1) << "behind the car ahead";
        EXPECT_LT(gap, 8);
        EXPECT_LT(mostLeft, -0.5f) << "in its own lane all the while";
        if (engine->FindPath("/TrafficCars")->children().size() < 2) continue;
        // The car coming the other way leaves the road: the way past is clear now.
        engine->Destroy(Traffic(1));
        Play(15);
        EXPECT_EQ(touches, 0) << "frames touching a traffic car, going round from a standstill";
        EXPECT_GT(car->position().x, ahead->position().x + 10) << "it got past";
        EXPECT_NEAR(car->position().z, -2.25f, 0.8) << "and back into its lane";
    }
}

TEST_F(AutopilotLaneTest, ACarThatTurnsUpInTheOncomingLaneMidPassIsNeverTouched) {
    ASSERT_NO_FATAL_FAILURE(Load(Road(2, 9, -2.25f, 0, East(110, -2.25f))));
    GameObject* passed = Traffic(0);
    for (int i = 0; i < 60 * 10 && car->position().z < 0; ++i) Play(kFrame);
    ASSERT_GT(car->position().z, 0) << "it pulled out";
    // A car stands in the oncoming lane a little ahead, as one that came out of a drive.
    GameObject* stands = engine->CreateObject("Stands", engine->FindPath("/TrafficCars"));
    stands->AddComponent<TrafficCar>();
    stands->SetPositionAndRotation({car->position().x + 25, 0, 2.25f},
                                   Quat::AxisAngle({0, 1, 0}, -90));
    Play(30);
    EXPECT_EQ(touches, 0) << "frames touching a traffic car";
    // It gave the pass up and waits behind the car it meant to go round, clear of the
    // oncoming lane, so a car there can come by.
    EXPECT_LT(car->position().x, passed->position().x - TrafficCar::kLength);
    EXPECT_LT(car->position().z, -0.25f) << "far enough right for a car in that lane to go by";
}

}  // namespace
}  // namespace mobtown
