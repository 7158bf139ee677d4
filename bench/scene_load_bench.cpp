// How long a large scene takes to come up: a generated 1,000-object file with nested
// objects, components with fields of every kind and references across the file, read,
// checked, built and activated through the engine's own loader.
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "alloc_counter.h"
#include "driving_level.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_file.h"
#include "probe_type.h"
#include "temp_game_root.h"

namespace mobtown::bench {
namespace {

// A stop along a route: a record in a list, as level tables are.
struct BenchStop {
    MOBTOWN_RECORD(BenchStop)
    std::string label;
    float wait = 0;
    ObjRef at;
};
MOBTOWN_PROBE_TYPE(BenchStop)
void BenchStop::Describe(Describer<BenchStop>& d) {
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, wait);
    MOBTOWN_FIELD(d, at);
}

// Plain settings of every kind a scene sets.
class BenchProps : public Script {
    MOBTOWN_COMPONENT(BenchProps, Script)
  public:
    void Awake() override { awoken = true; }
    int count = 0;
    float speed = 0;
    bool armed = false;
    std::string label;
    Vec3 offset;
    List<float> weights;
    // Not listed in Describe: the generated scene does not set it, only Awake does, so LoadedWhole
    // can read it as proof that Awake ran.
    bool awoken = false;
};
MOBTOWN_PROBE_TYPE(BenchProps)
void BenchProps::Describe(Describer<BenchProps>& d) {
    MOBTOWN_FIELD(d, count);
    MOBTOWN_FIELD(d, speed);
    MOBTOWN_FIELD(d, armed);
    MOBTOWN_FIELD(d, label);
    MOBTOWN_FIELD(d, offset);
    MOBTOWN_FIELD(d, weights);
}

// References to an object, a component, a list of objects and records holding objects.
class BenchLinks : public Script {
    MOBTOWN_COMPONENT(BenchLinks, Script)
  public:
    ObjRef target;
    // Points at the BenchProps on the same object, which lets LoadedWhole compare it with what
    // GetComponent returns.
    Ref<BenchProps> props;
    List<ObjRef> neighbours;
    List<BenchStop> stops;
};
MOBTOWN_PROBE_TYPE(BenchLinks)
void BenchLinks::Describe(Describer<BenchLinks>& d) {
    MOBTOWN_FIELD(d, target);
    MOBTOWN_FIELD(d, props);
    MOBTOWN_FIELD(d, neighbours);
    MOBTOWN_FIELD(d, stops);
}

// 10 districts of 9 blocks of 10 lots: 1,000 objects three levels deep.
constexpr int kDistricts = 10;
constexpr int kBlocks = 9;
constexpr int kLots = 10;
// 10 + 90 + 900 = 1,000; both the loaded and the parsed scene are checked against it.
constexpr int kObjects = kDistricts + kDistricts * kBlocks + kDistricts * kBlocks * kLots;
const char* const kSceneName = "Bench City";

// The two components every object carries; `n` numbers the object in the file.
nlohmann::json Components(const std::string& path, const std::string& parentPath,
                          const std::string& siblingA, const std::string& siblingB, int n) {
    // The values vary with `n` in a fixed way, so each run generates the same text: object 7 gets
    // count 7, speed 3.5, armed false and an x offset of 0.
    nlohmann::json props = {{"type", "BenchProps"},
                            {"count", n},
                            {"speed", 0.5 * n},
                            {"armed", n % 2 == 0},
                            {"label", "lot " + std::to_string(n)},
                            {"offset", {n % 7, 0.25, -1.5}},
                            {"weights", {0.1, 0.2, 0.3, 0.4}}};
    // Every fifth object, from 0 on, has these links disabled. A district has no parent, so its
    // target is null. Siblings may be named before the file reaches them, as in Lot0 pointing to
    // Lot1 and Lot2, so a loader cannot count on a target having been read before the reference to
    // it.
    nlohmann::json links = {
        {"type", "BenchLinks"},
        {"enabled", n % 5 != 0},
        {"target", parentPath.empty() ? nlohmann::json(nullptr) : nlohmann::json(parentPath)},
        {"props", path + ":BenchProps"},
        {"neighbours", {siblingA, siblingB}},
        {"stops",
         {{{"label", "in"}, {"wait", 1.5}, {"at", siblingA}},
          {{"label", "out"}, {"wait", 2.0}, {"at", path}}}}};
    // The library reads braces as an object only when each element is a pair starting with a
    // string; these two elements are objects, so the result is an array.
    return {props, links};
}

// Object `name` under `parentPath`, the `index`th of `siblings` named `prefix` + number.
nlohmann::json Object(const std::string& name, const std::string& parentPath,
                      const std::string& prefix, int index, int siblings, int& n) {
    const std::string path = parentPath + "/" + name;
    // Wraps around at the end of the row: Lot9 of 10 gets Lot0 and Lot1. With at least three
    // siblings neither offset comes back to the object itself.
    const auto sibling = [&](int offset) {
        return parentPath + "/" + prefix + std::to_string((index + offset) % siblings);
    };
    nlohmann::json object = {
        {"name", name},
        {"position", {index * 10.0, 0, n * 0.5}},
        {"rotation", {0, index * 15.0, 0}},
        {"components", Components(path, parentPath, sibling(1), sibling(2), n)}};
    if (n % 3 == 0) object["tag"] = "Respawn";
    // This reaches beyond the object itself. District0 is number 99, so it and the 99 objects
    // below it are inactive, and the nine blocks of District1, numbers 110 to 198, switch off
    // their lots.
    if (n % 11 == 0) object["active"] = false;
    // Shared by the whole city through the reference, so the numbers run from 0 to 999 without a
    // gap or repeat.
    ++n;
    return object;
}

// Indented, as scene files kept in the repository are written.
std::string GenerateCity() {
    int n = 0;
    nlohmann::json districts = nlohmann::json::array();
    for (int d = 0; d < kDistricts; ++d) {
        const std::string district = "District" + std::to_string(d);
        nlohmann::json blocks = nlohmann::json::array();
        for (int b = 0; b < kBlocks; ++b) {
            const std::string blockPath = "/" + district + "/Block" + std::to_string(b);
            nlohmann::json lots = nlohmann::json::array();
            for (int l = 0; l < kLots; ++l)
                lots.push_back(Object("Lot" + std::to_string(l), blockPath, "Lot", l, kLots, n));
            // Built after its lots, so it takes the next number: the lots of Block0 in District0
            // are 0 to 9 and the block is 10. The district follows its blocks in the same way, as
            // number 99.
            nlohmann::json block =
                Object("Block" + std::to_string(b), "/" + district, "Block", b, kBlocks, n);
            block["children"] = std::move(lots);
            blocks.push_back(std::move(block));
        }
        nlohmann::json root = Object(district, "", "District", d, kDistricts, n);
        root["children"] = std::move(blocks);
        districts.push_back(std::move(root));
    }
    return nlohmann::json{{"scene", kSceneName}, {"objects", districts}}.dump(2);
}

// The scene came up whole: every object, every reference resolved, scripts awake.
bool LoadedWhole(Engine& engine, std::string& why) {
    int objects = 0;
    bool whole = true;
    engine.ForEachObject([&](GameObject* o) {
        ++objects;
        const auto* links = o->GetComponent<BenchLinks>();
        const auto* props = o->GetComponent<BenchProps>();
        // One failure sticks for the rest of the walk. The order of the tests matters: both
        // components are known to exist before they are read, and the list length is known before
        // its second entry is. An object inactive by itself or through a parent is not expected to
        // have awoken.
        whole = whole && links && props && links->props.get() == props &&
                links->neighbours.Count() == 2 && links->neighbours[1].get() &&
                links->stops[0].at.get() && (props->awoken || !o->activeInHierarchy());
    });
    if (objects != kObjects)
        why = std::to_string(objects) + " objects built";
    else if (!whole)
        why = "a reference or an Awake is missing";
    // The empty text stands for success, so `why` must come in empty.
    return why.empty();
}

void BM_LoadGeneratedScene(benchmark::State& state) {
    TempGameRoot root;
    const std::string text = GenerateCity();
    if (!root.AddScene(kSceneName, "bench_city.json", text))
        return state.SkipWithError("cannot write a temporary game root");
    // Lets each iteration start from a fresh engine, while the last one stays alive after the loop
    // for LoadedWhole to inspect.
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
        // AllocationCount covers this thread alone, so whatever another thread allocated during
        // the load is not in the sum.
        allocations += AllocationCount() - before;
        loading += std::chrono::steady_clock::now() - start;
        if (!loaded) return state.SkipWithError(engine->fatalError().c_str());
    }
    std::string why;
    // Walks the last load only and outside the timing; earlier ones are judged by the result of
    // LoadSceneNow.
    if (!LoadedWhole(*engine, why)) return state.SkipWithError(why.c_str());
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
    const std::string text = GenerateCity();
    std::chrono::duration<double, std::milli> parsing{0};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t before = AllocationCount();
        // The generated text is handed over from memory, so fetching a scene file from disk is not
        // part of this figure.
        ParseResult parsed = ParseText(text, "scenes/bench_city.json", FileKind::Scene);
        allocations += AllocationCount() - before;
        // The clock stops before `parsed` is destroyed at the end of the iteration, so
        // ms_per_parse leaves that out, while the library's own time per iteration includes it.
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
