// People on the pavements of the city's own map: they keep off the roadway but on the
// crosswalks and out of every building, cross on their turn, and run from a shot.
#include "platform/kits/crowd.h"

#include <gtest/gtest.h>

#include <string>

#include "city_fixture.h"
#include "platform/core/engine.h"
#include "platform/device/random.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/ground_plane.h"
#include "platform/kits/nav_grid.h"
#include "platform/kits/road_network.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown {
namespace {

// Sixty steps of this length make one second of game time, so the loops below read as 60 times a
// number of seconds.
constexpr float kFrame = 1.0f / 60;

class CrowdTest : public ::testing::Test {
  protected:
    // The generator is seeded before anything is built, so its draws start from the same point in
    // each run. The player stands at (60, 0, 110), the spot where the shot test fires; move one
    // and the other should follow. A failed assertion here keeps the test body from running.
    void SetUp() override {
        run.log.Clear();
        run.random.Seed(11);
        ASSERT_TRUE(BuildInTheCity(engine, R"({"scene": "City", "objects": [
          {"name": "People"}, {"name": "TrafficCars"},
          {"name": "Normal", "components": [{"type": "TrafficNetworkManager", "maxCars": 30}]},
          {"name": "Traffic", "components": [{"type": "TrafficSpawner",
            "manager": "/Normal:TrafficNetworkManager", "carsParent": "/TrafficCars", "maxCars": 30,
            "character": "/Player", "hiddenRadius": 0, "spawnRadius": 150, "despawnRadius": 5000}]},
          {"name": "Player", "position": [60, 0, 110]},
          {"name": "Crowd", "components": [{"type": "CrowdSpawner", "peopleParent": "/People",
            "maxPeople": 200, "character": "/Player", "traffic": "/Traffic:TrafficSpawner",
            "hiddenRadius": 0, "spawnRadius": 150, "despawnRadius": 5000}]}]})"));
        network = RoadNetwork::Active(engine);
        ASSERT_TRUE(network);
        crowd = engine.FindPath("/Crowd")->GetComponent<CrowdSpawner>();
    }
    // Reads the walkers from the scene anew at each call and skips objects already destroyed. The
    // pointers are borrowed and go stale when a walker is destroyed. The parent must exist, as the
    // path lookup is dereferenced unchecked.
    std::vector<Pedestrian*> People() {
        std::vector<Pedestrian*> people;
        for (const auto& child : engine.FindPath("/People")->children())
            if (auto* p = child->GetComponent<Pedestrian>(); p && !child->IsDestroyed())
                people.push_back(p);
        return people;
    }

    // Declared before the engine, which is given its address: members are destroyed in reverse
    // order, so the engine goes first and never outlives its run state.
    RunState run;
    Engine engine{EngineSettings{MOBTOWN_ROOT, &run}};
    const RoadNetwork* network = nullptr;
    CrowdSpawner* crowd = nullptr;
};

TEST_F(CrowdTest, PeopleKeepToThePavementsAndCrossOnlyAtCrosswalks) {
    NavGrid& grid = engine.GetSystem<NavGrid>();
    int onRoad = 0, inside = 0, crossed = 0, looked = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        engine.Step(kFrame);
        // Looks at every tenth frame only: 7200 frames, or two minutes, give 720 samples.
        if (frame % 10) continue;
        for (Pedestrian* p : People()) {
            const Vec3 at = p->gameObject()->position();
            ++looked;
            // Tested before crossing walkers are let off, so they too must stay out of solid
            // things; only the roadway check is waived for them.
            if (!grid.Walkable(at)) ++inside;
            if (p->state() == Pedestrian::State::Crossing) {
                ++crossed;
                continue;
            }
            if (network->OnSurface(at)) ++onRoad;
        }
    }
    EXPECT_EQ(crowd->count(), 200);
    // At the full 200 walkers, 720 samples give 144000 looks. The floor of 100000 keeps the zero
    // counts below from passing merely because few people were there.
    EXPECT_GT(looked, 100000);
    EXPECT_EQ(inside, 0) << "times a walker stood in something solid";
    EXPECT_EQ(onRoad, 0) << "times a walker stood on the roadway off a crosswalk";
    EXPECT_GT(crossed, 0) << "they cross the roads at the crosswalks";
}

TEST_F(CrowdTest, PeopleRunFromAShot) {
    for (int frame = 0; frame < 60 * 5; ++frame) engine.Step(kFrame);
    const Vec3 shot{60, 0, 110};
    std::vector<std::pair<Pedestrian*, float>> near;
    for (Pedestrian* p : People()) {
        const float d = ground::Distance(p->gameObject()->position(), shot);
        // The distance is kept with the walker, so each is later compared with its own start. The
        // pointers are held over the next three seconds, which relies on these walkers staying in
        // the scene.
        if (d < 40 && p->state() != Pedestrian::State::Crossing) near.emplace_back(p, d);
    }
    ASSERT_GT(near.size(), 5u);
    // The shot is reported through the enemies' roster, and the crowd is expected to react to that
    // same noise.
    engine.GetSystem<EnemyRoster>().Noise(shot);
    for (int frame = 0; frame < 60 * 3; ++frame) engine.Step(kFrame);
    int fled = 0, farther = 0;
    for (auto [p, was] : near) {
        fled += p->state() == Pedestrian::State::Fleeing;
        farther += ground::Distance(p->gameObject()->position(), shot) > was + 5;
    }
    // Three quarters, rounded down by the integer division, are enough: of 10 walkers near the
    // shot, 7 must flee and 7 must have gained more than 5 on their old distance.
    EXPECT_GE(fled, static_cast<int>(near.size()) * 3 / 4) << "they run";
    EXPECT_GE(farther, static_cast<int>(near.size()) * 3 / 4) << "away from the shot";
}

TEST_F(CrowdTest, WalkersDestroyedByOthersLeaveTheCrowdAndOthersTakeTheirPlace) {
    for (int frame = 0; frame < 60 * 5; ++frame) engine.Step(kFrame);
    const int before = crowd->count();
    std::vector<Pedestrian*> people = People();
    ASSERT_EQ(static_cast<int>(people.size()), before);
    ASSERT_GT(before, 100);
    // Takes walkers 0, 7, 14, 21 and 28, all present as there are over 100. Walker 3 below is none
    // of these, so exactly six leave, and the count must show it before another frame runs.
    for (int i = 0; i < 5; ++i) engine.Destroy(people[i * 7]->gameObject());
    engine.Destroy(people[3]);  // the walker alone, its object stays
    EXPECT_EQ(crowd->count(), before - 6);
    for (int frame = 0; frame < 60; ++frame) engine.Step(kFrame);
    EXPECT_GE(crowd->count(), before);
    // All of them at once, with the parent they stand under: a new parent, new walkers.
    engine.Destroy(engine.FindPath("/People"));
    EXPECT_EQ(crowd->count(), 0);
    for (int frame = 0; frame < 60 * 2; ++frame) engine.Step(kFrame);
    EXPECT_GT(crowd->count(), 50);
}

TEST_F(CrowdTest, AWalkerACarTouchesFallsAndGetsUpAgain) {
    for (int frame = 0; frame < 60 * 5; ++frame) engine.Step(kFrame);
    Pedestrian* hit = nullptr;
    // Takes the first walker in plain Walking, so the state change checked below can only come
    // from the car.
    for (Pedestrian* p : People())
        if (!hit && p->state() == Pedestrian::State::Walking) hit = p;
    ASSERT_TRUE(hit);
    const Vec3 at = hit->gameObject()->position();
    // The player drives onto it.
    GameObject* car = engine.CreateObject("Car");
    car->AddComponent<Rigidbody>();
    car->AddComponent<Collider>()->size = {2, 1.5f, 4.5f};
    car->AddComponent<CarController>();
    crowd->playerCars.items.push_back(car);
    // The car is 2 wide, so its side is 0.5 from the walker's centre, and at speed 6 it closes by
    // 0.1 in one frame. The touch must therefore count the walker's own width.
    car->SetPosition(at + Vec3{1.5f, 0, 0});
    car->GetComponent<Rigidbody>()->SetVelocity({-6, 0, 0});
    engine.Step(kFrame);
    ASSERT_EQ(hit->state(), Pedestrian::State::Fallen);
    // The height of the turned up-vector: 1 for a walker standing straight, 0 for one lying flat.
    // The rotation is read again at each call, so the same lambda serves before and after.
    const auto upright = [&] { return hit->gameObject()->rotation().Rotate({0, 1, 0}).y; };
    EXPECT_LT(upright(), 0.1f) << "it lies on the ground";
    // The car drives off; the walker lies where it fell, then gets up and walks on.
    car->SetPosition(at + Vec3{0, 0, 40});
    car->GetComponent<Rigidbody>()->SetVelocity({});
    // Together with the next loop this brackets the time on the ground: still down after two
    // seconds, up and more than 1 away after four. While down, the position must not change at
    // all.
    for (int frame = 0; frame < 60 * 2; ++frame) engine.Step(kFrame);
    EXPECT_EQ(hit->state(), Pedestrian::State::Fallen);
    EXPECT_EQ(hit->gameObject()->position(), at);
    for (int frame = 0; frame < 60 * 2; ++frame) engine.Step(kFrame);
    EXPECT_NE(hit->state(), Pedestrian::State::Fallen);
    EXPECT_GT(upright(), 0.99f) << "it stands again";
    EXPECT_GT(ground::Distance(hit->gameObject()->position(), at), 1) << "and walks on";
}

}  // namespace
}  // namespace mobtown
