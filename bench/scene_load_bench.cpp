// How long a large scene takes to come up: a generated 1,000-object file with nested
// objects, components with fields of every kind and references across the file, read,
// checked, built and activated through the engine's own loader; and the game's own scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "alloc_counter.h"
#include "driving_level.h"
#include "generated_city.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "temp_game_root.h"

namespace mobtown::bench {
namespace {

// 10 districts: 1,000 objects.
constexpr int kDistricts = 10;
constexpr int kObjects = CityObjects(kDistricts);

void BM_LoadGeneratedScene(benchmark::State& state) {
    TempGameRoot root;
    const std::string text = GenerateCity(kDistricts);
    if (!root.AddScene(kCitySceneName, "bench_city.json", text))
        return state.SkipWithError("cannot write a temporary game root");
    std::optional<Engine> engine;
    std::chrono::duration<double, std::milli> loading{0};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.reset();  // the previous load goes outside the measurement
        engine.emplace(EngineSettings{root.path()});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = AllocationCount();
        const bool loaded = engine->LoadSceneNow(0);
        allocations += AllocationCount() - before;
        loading += std::chrono::steady_clock::now() - start;
        if (!loaded) return state.SkipWithError(engine->fatalError().c_str());
    }
    std::string why;
    if (!LoadedWhole(*engine, kDistricts, why)) return state.SkipWithError(why.c_str());
    const auto loads = static_cast<double>(state.iterations());
    state.counters["objects"] = kObjects;
    state.counters["file_kib"] = static_cast<double>(text.size()) / 1024;
    state.counters["ms_per_load"] = loading.count() / loads;
    state.counters["allocs_per_load"] = static_cast<double>(allocations) / loads;
}
BENCHMARK(BM_LoadGeneratedScene)->Unit(benchmark::kMillisecond);

// For scale: the game's own level scene, as the player gets it.
void BM_LoadGameplayScene(benchmark::State& state) {
    std::optional<Engine> engine;
    int index = -1;
    size_t objects = 0;
    std::chrono::duration<double, std::milli> loading{0};
    for (auto _ : state) {
        state.PauseTiming();
        engine.reset();
        engine.emplace(EngineSettings{});
        index = GameplaySceneIndex(*engine);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // An index of -1 stops here and ends the benchmark as skipped, without reaching
        // LoadSceneNow.
        const bool loaded = index >= 0 && engine->LoadSceneNow(index);
        loading += std::chrono::steady_clock::now() - start;
        if (!loaded) return state.SkipWithError("the gameplay scene does not load");
    }
    engine->ForEachObject([&](GameObject*) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["ms_per_load"] = loading.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadGameplayScene)->Unit(benchmark::kMillisecond);

// The reading and checking part of the load alone, to show how the time divides.
void BM_ParseGeneratedScene(benchmark::State& state) {
    const std::string text = GenerateCity(kDistricts);
    std::chrono::duration<double, std::milli> parsing{0};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = AllocationCount();
        ParseResult parsed = ParseText(text, "scenes/bench_city.json", FileKind::Scene);
        allocations += AllocationCount() - before;
        parsing += std::chrono::steady_clock::now() - start;
        if (!parsed.blueprint)
            return state.SkipWithError(parsed.errors.empty() ? "no blueprint and no error"
                                                             : parsed.errors.front().c_str());
        if (parsed.blueprint->objectCount != kObjects)
            return state.SkipWithError("the parsed scene does not hold every object");
    }
    const auto parses = static_cast<double>(state.iterations());
    state.counters["ms_per_parse"] = parsing.count() / parses;
    state.counters["allocs_per_parse"] = static_cast<double>(allocations) / parses;
}
BENCHMARK(BM_ParseGeneratedScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mobtown::bench
