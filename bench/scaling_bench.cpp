// How cost grows with what the city holds: a frame of the level while the player drives
// through 24, 96 and 384 traffic cars with 3, 12 and 48 enemies on the field, and the load
// and the validation of generated scenes of 1,000, 10,000 and 100,000 objects. Each is
// printed per agent or per object: a figure that climbs with the count is a cost that
// grows faster than the count does. scripts/bench-plot draws these series.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/tools/validate.h"
#include "driving_level.h"
#include "generated_city.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/kits/crowd.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/traffic.h"
#include "temp_game_root.h"

namespace mobtown::bench {
namespace {

// Arguments: traffic cars, enemies. The walkers stay off: the city frame counts them.
void BM_DrivingFrameScaling(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    const int enemies = static_cast<int>(state.range(1));
    Engine engine{EngineSettings{}};
    GameManager* gm = StartDrivingInTraffic(state, engine);
    if (!gm) return;
    GameObject* car = gm->AllCars.get();
    auto* traffic = engine.FindObjectOfType<TrafficSpawner>();
    auto* crowd = engine.FindObjectOfType<CrowdSpawner>();
    if (!car || !traffic || !traffic->manager || !crowd)
        return state.SkipWithError("no car in play, no traffic or no crowd");
    // The spawn radii opened so the count is reached.
    traffic->maxCars = cars;
    traffic->manager.get()->maxCars = cars;
    traffic->spawnRadius = 260;
    traffic->despawnRadius = 400;
    crowd->maxPeople = 0;
    // The level's own enemies and more keeping watch along the avenue, past their sight.
    PostWatchers(engine, static_cast<int>(engine.GetSystem<EnemyRoster>().All().size()),
                 enemies);
    const double microseconds = MicrosecondsPerFrameDownTheAvenue(state, engine, *car);
    const auto placed = static_cast<double>(engine.GetSystem<EnemyRoster>().All().size());
    const double step = MicrosecondsPerWorldStep(engine, 2000);
    state.counters["us_per_frame"] = microseconds;
    state.counters["us_per_world_step"] = step;
    state.counters["frame_over_step"] = microseconds / step;
    state.counters["traffic_cars"] = traffic->count();
    state.counters["enemies"] = placed;
    state.counters["us_per_agent"] = microseconds / (traffic->count() + placed);
}
BENCHMARK(BM_DrivingFrameScaling)
    ->Args({24, 3})
    ->Args({96, 12})
    ->Args({384, 48})
    ->Unit(benchmark::kMicrosecond);

// A game root holding one generated scene of `districts` districts, on one line.
struct GeneratedRoot {
    explicit GeneratedRoot(int districts)
        : ok(root.AddScene(kCitySceneName, "bench_city.json", GenerateCity(districts, false))) {}
    TempGameRoot root;
    bool ok;
};

// Argument: districts of 100 objects.
void BM_LoadSceneScaling(benchmark::State& state) {
    const int districts = static_cast<int>(state.range(0));
    GeneratedRoot generated(districts);
    if (!generated.ok) return state.SkipWithError("cannot write a temporary game root");
    std::optional<Engine> engine;
    std::chrono::duration<double, std::micro> loading{0};
    for (auto _ : state) {
        state.PauseTiming();
        engine.reset();
        engine.emplace(EngineSettings{generated.root.path()});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = engine->LoadSceneNow(0);
        loading += std::chrono::steady_clock::now() - start;
        if (!loaded) return state.SkipWithError(engine->fatalError().c_str());
    }
    std::string why;
    if (!LoadedWhole(*engine, districts, why)) return state.SkipWithError(why.c_str());
    state.counters["objects"] = CityObjects(districts);
    state.counters["us_per_object"] =
        loading.count() / static_cast<double>(state.iterations()) / CityObjects(districts);
}
BENCHMARK(BM_LoadSceneScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// `mobtown validate FILE` on the generated scene: read, parsed, built unattached, its
// looks checked.
void BM_ValidateSceneScaling(benchmark::State& state) {
    const int districts = static_cast<int>(state.range(0));
    GeneratedRoot generated(districts);
    if (!generated.ok) return state.SkipWithError("cannot write a temporary game root");
    const std::string file = generated.root.path() + "/scenes/bench_city.json";
    std::chrono::duration<double, std::micro> checking{0};
    for (auto _ : state) {
        size_t checked = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> errors =
            ValidateFiles(generated.root.path(), {file}, checked);
        checking += std::chrono::steady_clock::now() - start;
        if (!errors.empty()) return state.SkipWithError(errors.front().c_str());
    }
    state.counters["objects"] = CityObjects(districts);
    state.counters["us_per_object"] =
        checking.count() / static_cast<double>(state.iterations()) / CityObjects(districts);
}
BENCHMARK(BM_ValidateSceneScaling)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mobtown::bench
