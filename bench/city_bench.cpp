// What the living city costs a frame while the player drives: walkers on the pavements,
// traffic under its lights and enemies on the field, at the game's own numbers and scaled
// up, with the cost per agent to show it grows no faster than the agents do.
#include <benchmark/benchmark.h>

#include <string>

#include "core/game_state.h"
#include "driving_level.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/kits/crowd.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/traffic.h"
#include "platform/physics/physics.h"

namespace mobtown::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kEnemies = 10;

// Arguments: walkers, traffic cars.
void BM_CityFrame(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    const int cars = static_cast<int>(state.range(1));
    Engine engine{EngineSettings{}};
    GameOf(engine).MemorySize = 2;  // the top tier: traffic and crowd run
    GameManager* gm = StartDriving(state, engine);
    if (!gm) return;
    for (int i = 0; i < 60 * 3; ++i) engine.Step(kFrame);  // traffic and crowd start 1 s in
    GameObject* car = gm->AllCars.get();
    TrafficSpawner* traffic = engine.FindObjectOfType<TrafficSpawner>();
    CrowdSpawner* crowd = engine.FindObjectOfType<CrowdSpawner>();
    if (!car || !traffic || !crowd || !traffic->manager)
        return state.SkipWithError("no car in play, no traffic or no crowd");
    traffic->maxCars = cars;
    traffic->manager.get()->maxCars = cars;
    traffic->spawnRadius = 260;
    traffic->despawnRadius = 400;
    crowd->maxPeople = walkers;
    crowd->spawnRadius = 200;
    crowd->despawnRadius = 300;
    // Enemies keeping watch along the avenue.
    PostWatchers(engine, 0, kEnemies);
    const double microseconds = MicrosecondsPerFrameDownTheAvenue(state, engine, *car);
    const int agents = crowd->count() + traffic->count() + kEnemies;
    state.counters["us_per_frame"] = microseconds;
    state.counters["walkers"] = crowd->count();
    state.counters["traffic_cars"] = traffic->count();
    state.counters["enemies"] = static_cast<double>(engine.GetSystem<EnemyRoster>().All().size());
    state.counters["us_per_agent"] = microseconds / agents;
}
// The game's own numbers, then the scaling run.
BENCHMARK(BM_CityFrame)
    ->Args({200, 48})
    ->Args({50, 24})
    ->Args({200, 96})
    ->Args({800, 384})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mobtown::bench
