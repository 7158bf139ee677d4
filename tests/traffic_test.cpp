// Road traffic: cars on the lanes of the city's network that keep their distance, never
// run into one another, stop for the player's car and the player on foot, stay around
// the player and leave the road with their parent.
#include "platform/kits/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/vehicle.h"
#include "platform/scene/scene_file.h"

namespace mobtown {
namespace {

// Sixty steps make one simulated second, so a loop of 60 * 30 frames covers half a minute.
constexpr float kFrame = 1.0f / 60;

// A block of four junctions 120 m apart with a road across the middle, two lanes each
// way on the ring; the player stands in the middle of the block, off the road.
constexpr const char* kBlock = R"([
  {"name": "City", "components": [{"type": "RoadNetwork",
    "junctions": [[0, 0, 0], [120, 0, 0], [120, 0, 120], [0, 0, 120], [60, 0, 0], [60, 0, 120]],
    "roads": [{"from": 0, "to": 4, "lanes": 4, "width": 14}, {"from": 4, "to": 1, "lanes": 4, "width": 14},
              {"from": 1, "to": 2}, {"from": 2, "to": 5, "lanes": 4, "width": 14},
              {"from": 5, "to": 3, "lanes": 4, "width": 14}, {"from": 3, "to": 0}, {"from": 4, "to": 5}]}]},
  {"name": "Player", "position": [30, 0, 60]},
  {"name": "Cars", "children": [
    {"name": "Car1", "active": false, "position": [90, 0, -2], "rotation": [0, 90, 0],
     "components": [{"type": "CarController", "enabled": false}]}]},
  {"name": "TrafficCars"},
  {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": 14}]},
  {"name": "Spawner", "components": [{"type": "TrafficSpawner", "manager": "/Normal:TrafficNetworkManager",
    "carsParent": "/TrafficCars", "maxCars": 30, "character": "/Player", "playerCars": ["/Cars/Car1"],
    "hiddenRadius": 0, "spawnRadius": 1000, "despawnRadius": 5000}]}
])";

class TrafficTest : public ::testing::Test {
  protected:
    RunState run;
    void SetUp() override {
        run.log.Clear();
        run.random.Seed(3);
    }
    void Load(std::string objects) {
        ParseResult parsed = ParseText(R"({"scene": "Traffic", "objects": )" + objects + "}",
                                       "traffic.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        std::vector<std::string> errors = engine.Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        spawner = engine.FindPath("/Spawner")->GetComponent<TrafficSpawner>();
    }
    std::vector<TrafficCar*> Cars() {
        std::vector<TrafficCar*> cars;
        for (const auto& child : engine.FindPath("/TrafficCars")->children())
            if (auto* car = child->GetComponent<TrafficCar>(); car && !child->IsDestroyed())
                cars.push_back(car);
        return cars;
    }

    Engine engine{EngineSettings{"/nonexistent", &run}};
    TrafficSpawner* spawner = nullptr;
};

// Whether two cars' boxes overlap on the ground.
bool Touching(const GameObject& a, const GameObject& b) {
    const Vec3 ha = ground::Forward(a.rotation()), hb = ground::Forward(b.rotation());
    const Vec3 d = b.position() - a.position();
    // The directions to test are each car's forward and sideways axes. Two rectangles on a plane
    // are apart exactly when their shadows are apart along at least one of these four.
    const Vec3 axes[] = {ha, {ha.z, 0, -ha.x}, hb, {hb.z, 0, -hb.x}};
    const float l = TrafficCar::kLength / 2, w = TrafficCar::kWidth / 2;
    for (const Vec3& axis : axes) {
        // Half the width of a car's shadow on the axis. Along its own forward axis the first term
        // gives the half length and the second is zero; at 45 degrees both add their share.
        auto reach = [&](Vec3 h) {
            return l * std::fabs(h.x * axis.x + h.z * axis.z) +
                   w * std::fabs(h.z * axis.x - h.x * axis.z);
        };
        // One axis with a gap is enough to settle it. Cars whose edges exactly meet count as
        // apart.
        if (std::fabs(d.x * axis.x + d.z * axis.z) >= reach(ha) + reach(hb)) return false;
    }
    return true;
}

TEST_F(TrafficTest, TrafficKeepsItsDistanceAndNeverOverlaps) {
    ASSERT_NO_FATAL_FAILURE(Load(kBlock));
    double driven = 0;
    int overlaps = 0, tailgating = 0, crossings = 0;
    // Three simulated minutes, checked frame by frame, so even an overlap lasting a single frame
    // is counted.
    for (int frame = 0; frame < 60 * 180; ++frame) {
        engine.Step(kFrame);
        const std::vector<TrafficCar*> cars = Cars();
        // The network allows 14 cars and the spawner 30, and the smaller number must win.
        ASSERT_LE(static_cast<int>(cars.size()), 14) << "the network's own share caps the traffic";
        for (size_t i = 0; i < cars.size(); ++i) {
            driven += cars[i]->speed * kFrame;
            // Adds one for each car in each frame it spends in a junction, so the total is not the
            // number of crossings and is only compared with zero.
            crossings += cars[i]->where.crossing;
            // Starting after i takes each pair once; 14 cars make 91 pairs.
            for (size_t j = i + 1; j < cars.size(); ++j) {
                const GameObject& a = *cars[i]->gameObject();
                const GameObject& b = *cars[j]->gameObject();
                if (Touching(a, b)) ++overlaps;
                const TrafficCar::Where &wa = cars[i]->where, &wb = cars[j]->where;
                // The distances driven can only be compared between cars on the same lane of the
                // same road, so cars inside a junction are left out. They measure centre to
                // centre, so a difference below one car length plus 1.5 means a gap under 1.5 m.
                if (!wa.crossing && !wb.crossing && wa.road == wb.road && wa.lane == wb.lane &&
                    std::fabs(wa.driven - wb.driven) < TrafficCar::kLength + 1.5f)
                    ++tailgating;
            }
        }
    }
    EXPECT_EQ(spawner->count(), 14) << "the road is kept full";
    EXPECT_EQ(overlaps, 0) << "frames in which two cars touched";
    EXPECT_EQ(tailgating, 0) << "frames in which a car came within 1.5 m of the one ahead";
    // Passing needs more than 4 * 14 * 180 = 10080 m driven by all the cars together.
    EXPECT_GT(driven / 14 / 180, 4) << "the cars drive: metres a second each, on average";
    EXPECT_GT(crossings, 0) << "cars go on through the junctions";
}

// A traffic car is carried by its kit, not pushed by the physics; its body still reads the
// speed it goes at: the way it was carried in the frame before (when the physics step saw
// the move), which on a lane is the speed the kit drove it at. Across a junction the
// curve's pace differs a little from the kit's figure, and a car that pulls up to a stop
// line in a frame reads 0 for it: the body reads what the car really did.
TEST_F(TrafficTest, ATrafficCarsBodyReadsTheSpeedItDrives) {
    ASSERT_NO_FATAL_FAILURE(Load(kBlock));
    struct Seen {
        int frames = 0;  // on the road
        Vec3 at, atBefore;  // after the frame before, and the one before that
        float speed = 0;    // the kit's, in the frame before
    };
    std::map<const TrafficCar*, Seen> seen;
    double bodies = 0, kits = 0;  // m/s summed over the car-frames seen
    int driving = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        engine.Step(kFrame);
        std::map<const TrafficCar*, Seen> now;
        for (TrafficCar* car : Cars()) {
            const Seen was = seen[car];
            now[car] = {was.frames + 1, car->gameObject()->position(), was.at, car->speed};
            // Set down on its lane in the frame it joined, it has driven from there since.
            if (was.frames < 2) continue;
            const Rigidbody* body = car->gameObject()->GetComponent<Rigidbody>();
            ASSERT_NE(body, nullptr);
            ASSERT_NEAR(body->speed(), ground::Distance(was.atBefore, was.at) / kFrame, 0.01f)
                << car->gameObject()->name() << " at frame " << frame;
            bodies += body->speed();
            kits += was.speed;
            driving += was.speed > 2;
        }
        seen = std::move(now);
    }
    EXPECT_GT(driving, 1000) << "car-frames seen driving";
    EXPECT_NEAR(bodies / kits, 1, 0.01) << "the bodies' speeds against the kit's";
}

// One straight road, the player's car on it with `carComponents` and the player on foot
// off the road; `traffic` cars join the lane behind the player's car, 25 m apart.
std::string OneRoadBehindThePlayersCar(const std::string& carComponents, int traffic = 1) {
    std::string starts, points;
    for (int i = 0; i < traffic; ++i) {
        const std::string name = "Start" + std::to_string(i);
        starts += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(20 + 25 * i) +
                  R"(, 0, -2], "rotation": [0, 90, 0]},)";
        points += (i ? ", " : "") + ("\"/" + name + "\"");
    }
    return R"([
      {"name": "City", "components": [{"type": "RoadNetwork",
        "junctions": [[0, 0, 0], [300, 0, 0]], "roads": [{"from": 0, "to": 1}]}]},
      {"name": "Player", "position": [150, 0, 40]},
      {"name": "Cars", "children": [
        {"name": "Car1", "position": [90, 0, -2], "rotation": [0, 90, 0],
         "components": [)" + carComponents + R"(]}]},
      {"name": "TrafficCars"},
      )" + starts + R"(
      {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": )" +
           std::to_string(traffic) + R"(, "spawnPoints": [)" + points + R"(]}]},
      {"name": "Spawner", "components": [{"type": "TrafficSpawner",
        "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars",
        "character": "/Player", "playerCars": ["/Cars/Car1"], "hiddenRadius": 0}]}
    ])";
}

TEST_F(TrafficTest, ATrafficCarStopsInFrontOfThePlayersCarAndForThePlayerOnFoot) {
    ASSERT_NO_FATAL_FAILURE(Load(OneRoadBehindThePlayersCar(R"({"type": "CarController"})")));
    engine.Step(kFrame);
    ASSERT_EQ(Cars().size(), 1u);
    TrafficCar* car = Cars()[0];
    GameObject* traffic = car->gameObject();
    EXPECT_NEAR(traffic->position().x, 20, 0.5) << "it joined at the spawn point";
    EXPECT_NEAR(traffic->position().z, -2, 0.5) << "in the right-hand lane";
    for (int i = 0; i < 60 * 30; ++i) engine.Step(kFrame);
    EXPECT_FLOAT_EQ(car->speed, 0);
    // The free space between the bumpers: the distance between the centres less half of each car,
    // with 2.4 m for the player's. A traffic car centred at 80 would leave 7.6 m less half its
    // length.
    const float gap = 90 - traffic->position().x - TrafficCar::kLength / 2 - 2.4f;
    EXPECT_GT(gap, 1) << "it stopped short of the player's car";
    EXPECT_LT(gap, 6) << "and not far off";

    // The player drives off, gets out, and stands on the road further on.
    GameObject* playerCar = engine.FindPath("/Cars/Car1");
    playerCar->SetPosition({90, 0, 40});
    // With its controller disabled the car is no longer being driven, so the character at x 200 is
    // now what the traffic has to stop for.
    playerCar->GetComponent<CarController>()->SetEnabled(false);
    engine.FindPath("/Player")->SetPosition({200, 0, -2});
    for (int i = 0; i < 60 * 5; ++i) engine.Step(kFrame);
    // Past 100 it is beyond the place where the player's car stood at 90, so it cannot still be
    // waiting for it.
    EXPECT_GT(traffic->position().x, 100) << "the way clear, it drives on";
    for (int i = 0; i < 60 * 30; ++i) engine.Step(kFrame);
    EXPECT_FLOAT_EQ(car->speed, 0);
    // Its front must stay at least 1 m short of the character, and the next check keeps it from
    // stopping much too early.
    EXPECT_LT(traffic->position().x, 200 - TrafficCar::kLength / 2 - 1)
        << "it stopped for the player";
    EXPECT_GT(traffic->position().x, 185);

    // Back in the car: the character standing where it got in no longer holds anyone up.
    playerCar->GetComponent<CarController>()->SetEnabled(true);
    // Only the controller has changed. The character still stands at x 200 in the lane, so a car
    // moving again shows that it is ignored while the player drives.
    for (int i = 0; i < 60 * 3; ++i) engine.Step(kFrame);
    EXPECT_GT(car->speed, 1);
}

TEST_F(TrafficTest, ThePlayersCarBumpsIntoATrafficCarNearIt) {
    // A traffic car comes to wait behind the player's car; the player on foot is far off,
    // so only the car the player drives can tell which traffic is near enough to be solid.
    ASSERT_NO_FATAL_FAILURE(Load(OneRoadBehindThePlayersCar(
        R"({"type": "CarController"}, {"type": "Rigidbody"},
           {"type": "Collider", "size": [2.2, 1.5, 4.8]})")));
    for (int i = 0; i < 60 * 20; ++i) engine.Step(kFrame);
    ASSERT_EQ(Cars().size(), 1u);
    const float waiting = Cars()[0]->gameObject()->position().x;
    ASSERT_LT(waiting, 90 - 5) << "it waits behind the player's car";
    // The player backs into it.
    GameObject* playerCar = engine.FindPath("/Cars/Car1");
    auto* body = playerCar->GetComponent<Rigidbody>();
    for (int i = 0; i < 60 * 3; ++i) {
        body->SetVelocity({-6, 0, 0});
        engine.Step(kFrame);
    }
    const float yielded = Cars()[0]->gameObject()->position().x;
    EXPECT_NEAR(playerCar->position().x, yielded + TrafficCar::kLength / 2 + 2.4f, 0.3f)
        << "the player's car stopped against the traffic car";
    EXPECT_LT(yielded, waiting - 1) << "which backed off to give it room";
}

TEST_F(TrafficTest, ACarBackingOffFromThePlayersCarNeverBacksIntoTheCarBehind) {
    // Two traffic cars queue behind the player's car; the player backs into the front one
    // for longer than the room behind it lasts at its backing pace.
    ASSERT_NO_FATAL_FAILURE(Load(OneRoadBehindThePlayersCar(
        R"({"type": "CarController"}, {"type": "Rigidbody"},
           {"type": "Collider", "size": [2.2, 1.5, 4.8]})",
        2)));
    for (int i = 0; i < 60 * 20; ++i) engine.Step(kFrame);
    std::vector<TrafficCar*> cars = Cars();
    ASSERT_EQ(cars.size(), 2u);
    auto x = [](const TrafficCar* car) { return car->gameObject()->position().x; };
    if (x(cars[0]) < x(cars[1])) std::swap(cars[0], cars[1]);
    const GameObject &front = *cars[0]->gameObject(), &behind = *cars[1]->gameObject();
    const float waiting = x(cars[0]);
    ASSERT_LT(waiting, 90 - 5) << "the front car waits behind the player's car";
    ASSERT_LT(waiting - x(cars[1]), TrafficCar::kLength + 6) << "the other queues behind it";

    GameObject* playerCar = engine.FindPath("/Cars/Car1");
    auto* body = playerCar->GetComponent<Rigidbody>();
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 6; ++i) {
        body->SetVelocity({-6, 0, 0});
        engine.Step(kFrame);
        nearest = std::min(nearest, x(cars[0]) - x(cars[1]) - TrafficCar::kLength);
        ASSERT_FALSE(Touching(front, behind)) << "frame " << i;
    }
    EXPECT_GE(nearest, 0) << "metres bumper to bumper between the two traffic cars at the nearest";
    EXPECT_LT(x(cars[0]), waiting - 1) << "the front car backed off into the room it had";
    EXPECT_NEAR(playerCar->position().x, x(cars[0]) + TrafficCar::kLength / 2 + 2.4f, 0.3f)
        << "the player's car stopped against it, neither through it nor shoved";
}

// A crossroads with no lights: a traffic car comes from the west and goes on across it
// whichever way it picks; the player's car (a real body) waits off the road.
constexpr const char* kCrossroads = R"([
  {"name": "City", "components": [{"type": "RoadNetwork",
    "junctions": [[0, 0, 0], [-80, 0, 0], [80, 0, 0], [0, 0, 80], [0, 0, -80]],
    "roads": [{"from": 1, "to": 0}, {"from": 0, "to": 2}, {"from": 0, "to": 3}, {"from": 0, "to": 4}]}]},
  {"name": "Player", "position": [40, 0, 40]},
  {"name": "Cars", "children": [
    {"name": "Car1", "position": [30, 0, 30], "components": [{"type": "CarController"},
      {"type": "Rigidbody", "mass": 1200}, {"type": "Collider", "size": [2, 1.5, 4.5]}]}]},
  {"name": "TrafficCars"},
  {"name": "Start", "position": [-60, 0, -2], "rotation": [0, 90, 0]},
  {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": 1,
    "spawnPoints": ["/Start"]}]},
  {"name": "Spawner", "components": [{"type": "TrafficSpawner",
    "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars",
    "character": "/Player", "playerCars": ["/Cars/Car1"], "hiddenRadius": 0}]}
])";

TEST_F(TrafficTest, ATrafficCarNeverMovesThePlayersCarEvenCaughtAgainstIt) {
    // Where the player's car is set down against the traffic car as it crosses: its sides
    // 5 cm off either flank (it turns into one of them, or brushes it going on), and across
    // its way 10 cm before its nose.
    struct Case {
        const char* where;
        float ahead, right, turn;  // metres from the traffic car's middle; degrees off its way
    };
    const Case cases[] = {{"off its left flank", 0, -(TrafficCar::kWidth + 0.05f), 0},
                          {"off its right flank", 0, TrafficCar::kWidth + 0.05f, 0},
                          {"across its nose", TrafficCar::kLength / 2 + 1.1f, 0, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        RunState caseRun;
        caseRun.random.Seed(5);
        Engine city{EngineSettings{"/nonexistent", &caseRun}};
        ParseResult parsed =
            ParseText(std::string(R"({"scene": "Traffic", "objects": )") + kCrossroads + "}",
                      "traffic.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint);
        ASSERT_TRUE(city.Build(*parsed.blueprint, nullptr, true).empty());
        const TrafficCar* car = nullptr;
        for (int i = 0; i < 60 * 30 && !(car && car->where.crossing && car->where.driven > 2); ++i) {
            city.Step(kFrame);
            for (const auto& child : city.FindPath("/TrafficCars")->children())
                if (!car) car = child->GetComponent<TrafficCar>();
        }
        ASSERT_TRUE(car && car->where.crossing) << "the traffic car reached the crossroads";
        const GameObject& traffic = *car->gameObject();
        const Vec3 way = ground::Forward(traffic.rotation());
        const Vec3 right{way.z, 0, -way.x};
        GameObject* playerCar = city.FindPath("/Cars/Car1");
        const Vec3 at = traffic.position() + way * c.ahead + right * c.right;
        playerCar->SetPositionAndRotation(
            at, ground::Facing(at, at + (c.turn == 0 ? way : right)));
        city.Step(kFrame);
        const Vec3 setAt = playerCar->position();
        const float setYaw = ground::Yaw(*playerCar);
        float moved = 0, turned = 0;
        for (int i = 0; i < 60 * 5; ++i) {
            city.Step(kFrame);
            moved = std::max(moved, ground::Distance(playerCar->position(), setAt));
            turned = std::max(turned, std::fabs(ground::DeltaAngle(ground::Yaw(*playerCar), setYaw)));
        }
        EXPECT_LT(moved, 0.01f) << "metres the player's car was shoved";
        EXPECT_LT(turned, 0.5f) << "degrees it was turned";

        // The player drives off: the traffic car goes on its way.
        playerCar->SetPosition({30, 0, 30});
        const Vec3 waited = traffic.position();
        for (int i = 0; i < 60 * 3; ++i) city.Step(kFrame);
        EXPECT_GT(ground::Distance(traffic.position(), waited), 3) << "it was waiting, not stuck";
    }
}

// The crossroads cut down to a corner where the road from the west turns `left` (north) or
// right (south), so the traffic car has to turn; the player's car stands where the test
// puts it.
std::string Corner(bool left, Vec3 playerCar, float yaw) {
    std::string scene = kCrossroads;
    const auto replace = [&](const std::string& what, const std::string& with) {
        scene.replace(scene.find(what), what.size(), with);
    };
    replace("[80, 0, 0], [0, 0, 80], [0, 0, -80]", left ? "[0, 0, 80]" : "[0, 0, -80]");
    replace(R"({"from": 0, "to": 2}, {"from": 0, "to": 3}, {"from": 0, "to": 4})",
            R"({"from": 0, "to": 2})");
    replace(R"("position": [30, 0, 30])", "\"position\": [" + std::to_string(playerCar.x) +
                                              ", 0, " + std::to_string(playerCar.z) +
                                              "], \"rotation\": [0, " + std::to_string(yaw) +
                                              ", 0]");
    return scene;
}

// Metres between two cars' boxes on the ground, to within 5 cm (0 when they touch).
float Apart(const GameObject& a, Vec3 aSize, const GameObject& b, Vec3 bSize) {
    const Vec3 ha = ground::Forward(a.rotation()), hb = ground::Forward(b.rotation());
    float apart = 0;
    while (apart < 20 && !ground::BoxesOverlap(a.position(), ha, aSize.z / 2, aSize.x / 2,
                                               b.position(), hb, bSize.z / 2, bSize.x / 2, apart))
        apart += 0.05f;
    return apart;
}

TEST_F(TrafficTest, ATurningCarStopsShortOfThePlayersCarInItsWayWhicheverWayItStands) {
    struct Case {
        const char* where;
        bool left;
        Vec3 at;
        float yaw;
    };
    const Case cases[] = {
        {"across its left turn, in the junction", true, {0, 0, 4.5f}, 90},
        {"at an angle on the lane it turns left onto", true, {-1.5f, 0, 9}, 45},
        {"across its right turn, in the junction", false, {-3, 0, -6}, 45},
        {"side-on by the lane it turns right onto", false, {1.5f, 0, -10.5f}, 90},
        {"at an angle by its lane before the junction, a corner in it", true, {-6, 0, 1.5f}, 45},
    };
    const Vec3 playerSize{2, 1.5f, 4.5f},
        trafficSize{TrafficCar::kWidth, 1.5f, TrafficCar::kLength};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Engine city{EngineSettings{"/nonexistent", &run}};
        ParseResult parsed =
            ParseText(R"({"scene": "Traffic", "objects": )" + Corner(c.left, c.at, c.yaw) + "}",
                      "traffic.json", FileKind::Scene);
        ASSERT_TRUE(parsed.blueprint) << ::testing::PrintToString(parsed.errors);
        const std::vector<std::string> errors = city.Build(*parsed.blueprint, nullptr, true);
        ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        GameObject* playerCar = city.FindPath("/Cars/Car1");
        city.Step(kFrame);
        const Vec3 setAt = playerCar->position();
        const TrafficCar* car = nullptr;
        float nearest = 1e9f;
        for (int i = 0; i < 60 * 20; ++i) {
            city.Step(kFrame);
            for (const auto& child : city.FindPath("/TrafficCars")->children())
                if (!car) car = child->GetComponent<TrafficCar>();
            if (car)
                nearest = std::min(nearest,
                                   Apart(*car->gameObject(), trafficSize, *playerCar, playerSize));
        }
        ASSERT_NE(car, nullptr);
        EXPECT_GE(nearest, 1)
            << "metres between the traffic car and the player's car at the nearest";
        EXPECT_LT(car->speed, 0.1f) << "it waits for the player's car";
        EXPECT_LT(ground::Distance(playerCar->position(), setAt), 0.01f) << "which it never moved";

        // The player drives off: the traffic car turns the corner.
        playerCar->SetPosition({40, 0, 40});
        for (int i = 0; i < 60 * 6; ++i) city.Step(kFrame);
        EXPECT_EQ(car->where.road, 1) << "it went round the corner";
        EXPECT_GT(car->speed, 5);
    }
}

TEST_F(TrafficTest, ACarHeldUpByThePlayersCarHoldsUpNoOneWhoseWayIsClear) {
    // The crossroads busy from every side; the player's car stands across the start of the
    // lane north, so every car bound north waits at its stop line for as long as it stays.
    // A car bound elsewhere never waits on one of those, though it came first.
    std::string scene = kCrossroads;
    const auto replace = [&](const std::string& what, const std::string& with) {
        scene.replace(scene.find(what), what.size(), with);
    };
    replace(R"("position": [30, 0, 30])", R"("position": [2, 0, 10], "rotation": [0, 90, 0])");
    replace(R"("maxCars": 1,)", R"("maxCars": 8,)");
    replace(R"("spawnPoints": ["/Start"])",
            R"("spawnPoints": ["/Start", "/East", "/North", "/South"])");
    replace(R"({"name": "TrafficCars"},)", R"({"name": "TrafficCars"},
      {"name": "East", "position": [60, 0, 2], "rotation": [0, 270, 0]},
      {"name": "North", "position": [-2, 0, 60], "rotation": [0, 180, 0]},
      {"name": "South", "position": [2, 0, -60], "rotation": [0, 0, 0]},)");
    ASSERT_NO_FATAL_FAILURE(Load(scene));
    const GameObject* playerCar = engine.FindPath("/Cars/Car1");
    const Vec3 setAt = playerCar->position();
    constexpr int kNorth = 2;
    std::map<const TrafficCar*, int> waiting;  // frames at the stop line, bound elsewhere
    int longest = 0, heldUp = 0, through = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        engine.Step(kFrame);
        for (const TrafficCar* car : Cars()) {
            const TrafficCar::Where& w = car->where;
            const bool atTheLine = w.junction >= 0 && !w.crossing;
            heldUp += atTheLine && w.nextRoad == kNorth;
            through += w.crossing && w.nextRoad != kNorth;
            int& frames = waiting[car];
            frames = atTheLine && w.nextRoad != kNorth ? frames + 1 : 0;
            longest = std::max(longest, frames);
        }
    }
    EXPECT_GT(heldUp, 60 * 30) << "car-frames held up by the player's car";
    EXPECT_GT(through, 60 * 5) << "car-frames of cars crossing elsewhere";
    EXPECT_LT(longest, 60 * 15) << "frames the longest wait at a stop line with the way clear";
    EXPECT_LT(ground::Distance(playerCar->position(), setAt), 0.01f);
}

TEST_F(TrafficTest, ACarWithThePlayersCarAtItsTailDrivesOff) {
    ASSERT_NO_FATAL_FAILURE(Load(kCrossroads));
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    ASSERT_EQ(Cars().size(), 1u);
    const TrafficCar* car = Cars()[0];
    ASSERT_FALSE(car->where.crossing);
    const GameObject& traffic = *car->gameObject();
    const Vec3 way = ground::Forward(traffic.rotation());
    GameObject* playerCar = engine.FindPath("/Cars/Car1");
    // Nose to its tail, 5 cm off, as a player who drove up behind it.
    const Vec3 at = traffic.position() - way * (TrafficCar::kLength / 2 + 2.25f + 0.05f);
    playerCar->SetPositionAndRotation(at, ground::Facing(at, at + way));
    engine.Step(kFrame);
    const Vec3 setAt = playerCar->position(), from = traffic.position();
    float moved = 0;
    for (int i = 0; i < 60 * 3; ++i) {
        engine.Step(kFrame);
        moved = std::max(moved, ground::Distance(playerCar->position(), setAt));
    }
    EXPECT_GT(ground::Distance(traffic.position(), from), 5) << "it drives on, not held by the player";
    EXPECT_LT(moved, 0.01f) << "metres the player's car was moved";
}

TEST_F(TrafficTest, TrafficStaysAroundThePlayerAndLeavesTheRoadWithItsParent) {
    std::string block = kBlock;
    const std::string far = R"("hiddenRadius": 0, "spawnRadius": 1000, "despawnRadius": 5000)";
    // The text must match kBlock letter for letter: if it is not found, replace throws
    // std::out_of_range. Anyone who edits those radii in kBlock has to edit them here too.
    block.replace(block.find(far), far.size(),
                  R"("hiddenRadius": 30, "spawnRadius": 70, "despawnRadius": 90)");
    ASSERT_NO_FATAL_FAILURE(Load(block));
    GameObject* player = engine.FindPath("/Player");
    for (int i = 0; i < 60 * 20; ++i) {
        engine.Step(kFrame);
        for (TrafficCar* car : Cars()) {
            const float away = ground::Distance(car->gameObject()->position(), player->position());
            // Checked after every step, with one metre of slack over the despawn radius of 90.
            ASSERT_LE(away, 90 + 1) << "cars far away leave the road";
        }
    }
    EXPECT_GT(spawner->count(), 0);
    // The player walks far off: the cars behind go and new ones join around the player.
    player->SetPosition({500, 0, 500});
    for (int i = 0; i < 60 * 2; ++i) engine.Step(kFrame);
    EXPECT_EQ(spawner->count(), 0) << "no road within reach of the player";

    player->SetPosition({30, 0, 60});
    for (int i = 0; i < 60 * 5; ++i) engine.Step(kFrame);
    ASSERT_GT(spawner->count(), 0);
    GameObject* parent = engine.FindPath("/TrafficCars");
    // The car objects are counted here because they outlive the switch-off: the spawner's count
    // falls to zero at once, while the same cars stay under the parent.
    const int cars = static_cast<int>(Cars().size());
    const Vec3 was = Cars()[0]->gameObject()->position();
    parent->SetActive(false);
    EXPECT_EQ(spawner->count(), 0) << "the traffic is off the road";
    for (int i = 0; i < 60 * 5; ++i) engine.Step(kFrame);
    EXPECT_EQ(static_cast<int>(Cars().size()), cars) << "no car joins while it is off";
    // An exact comparison, since a car off the road must not move at all in five seconds.
    EXPECT_EQ(Cars()[0]->gameObject()->position(), was) << "and none drives";
}

// Each car faces the way it drives along its lane, also once the cars' parent has turned
// and moved or something else has turned a car.
TEST_F(TrafficTest, ACarFacesTheWayItDrivesWhateverTurnedItOrItsParent) {
    ASSERT_NO_FATAL_FAILURE(Load(kBlock));
    GameObject* parent = engine.FindPath("/TrafficCars");
    std::map<const TrafficCar*, Vec3> was;
    int checked = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        if (frame == 60 * 10) {
            parent->localPosition = {7, 0, -3};
            parent->localEulerAngles = {0, 90, 0};
        }
        if (frame == 60 * 20) parent->localEulerAngles = {0, 200, 0};
        if (frame == 60 * 30)
            for (TrafficCar* car : Cars()) car->gameObject()->localEulerAngles = {0, 45, 0};
        engine.Step(kFrame);
        for (TrafficCar* car : Cars()) {
            const Vec3 at = car->gameObject()->position();
            const auto before = was.find(car);
            if (before != was.end() && !car->where.crossing && car->speed > 1) {
                const Vec3 moved = at - before->second;
                const Vec3 way = moved * (1 / std::hypot(moved.x, moved.z));
                const Vec3 facing = ground::Forward(car->gameObject()->rotation());
                ASSERT_GT(facing.x * way.x + facing.z * way.z, 0.999f) << "frame " << frame;
                ++checked;
            }
            was[car] = at;
        }
    }
    EXPECT_GT(checked, 60 * 30) << "car-frames seen driving along a lane";
}

TEST_F(TrafficTest, NoNetworkManagerNoTraffic) {
    std::string block = kBlock;
    const std::string manager = R"("manager": "/Normal:TrafficNetworkManager",)";
    // Takes the manager out of the scene text, so the spawner loads with none. The same exact
    // match is needed as for the radii above.
    block.replace(block.find(manager), manager.size(), "");
    ASSERT_NO_FATAL_FAILURE(Load(block));
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(spawner->count(), 0);
    // The network is given while the scene runs, and a single step is enough for cars to join, so
    // the spawner does not settle the matter once at load.
    spawner->manager = engine.FindPath("/Normal")->GetComponent<TrafficNetworkManager>();
    engine.Step(kFrame);
    EXPECT_GT(spawner->count(), 0) << "the cars join once the spawner has its network";
}

}  // namespace
}  // namespace mobtown
