// What the living city costs: a frame of the level while the player drives through full
// traffic on a phone of the top memory tier with the level's enemies on the field, and
// how much faster than real time the autopilot plays the five levels headless, with the
// whole city and with the city but its walkers (the crowd has its own figure).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner/scenario_session.h"
#include "driving_level.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/crowd.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/traffic.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown::bench {
namespace {

void BM_DrivingFrameWithTrafficAndEnemies(benchmark::State& state) {
    Engine engine{EngineSettings{}};
    GameManager* gm = StartDrivingInTraffic(state, engine);
    if (!gm) return;
    GameObject* car = gm->AllCars.get();
    auto* traffic = engine.FindObjectOfType<TrafficSpawner>();
    if (!car || !traffic) return state.SkipWithError("no car in play or no traffic");
    const auto toTheAvenue = [&] { ToTheAvenue(engine, *car, 240); };
    engine.input().Hold(Hands{{}, 0.6f, 0, false});
    toTheAvenue();
    const double microseconds = MicrosecondsPerFrame(state, engine, toTheAvenue);
    // As the timed frames left it: the lone world steps below let it roll to a stop.
    state.counters["car_kmh"] = car->GetComponent<Rigidbody>()->speed() * 3.6;
    engine.input().LetGo();
    const double step = MicrosecondsPerWorldStep(engine, 2000);
    state.counters["us_per_frame"] = microseconds;
    state.counters["us_per_world_step"] = step;
    state.counters["frame_over_step"] = microseconds / step;
    state.counters["traffic_cars"] = traffic->count();
    state.counters["enemies"] = static_cast<double>(engine.GetSystem<EnemyRoster>().All().size());
}
BENCHMARK(BM_DrivingFrameWithTrafficAndEnemies)->Unit(benchmark::kMicrosecond);

// Plays the scenario at `path` line by line; the game seconds it took, -1 when a line
// did not hold. Without `walkers` the crowd keeps no one on the pavements (-1 when one
// came out all the same).
double PlayThrough(const std::string& path, bool walkers) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string dir = (std::filesystem::temp_directory_path() / "mobtown-bench-XXXXXX").string();
    if (!file || !::mkdtemp(dir.data())) return -1;
    double played = -1;
    {
        Session session(RunOptions{}, dir);
        Ref<CrowdSpawner> crowd;
        bool walked = false;  // a walker came out all the same
        if (!walkers)
            session.afterFrame = [&crowd, &walked](Engine& engine) {
                if (!crowd) crowd = engine.FindObjectOfType<CrowdSpawner>();
                crowd.With([&walked](CrowdSpawner& spawner) {
                    spawner.maxPeople = 0;
                    walked = walked || spawner.count() > 0;
                });
            };
        std::string line;
        bool held = true;
        while (held && std::getline(text, line)) {
            const std::string_view stripped = StripComment(line);
            if (stripped.empty()) continue;
            Words words;
            PreparedLine prepared;
            std::string error;
            held = SplitWords(stripped, words, error) && PrepareLine(words, prepared, error) &&
                   session.Run(prepared).status == Status::Ok;
        }
        if (held && !walked) played = session.engine().realTime;
    }
    std::filesystem::remove_all(dir);
    return played;
}

// Argument: 1 with the walkers, 0 without.
void BM_AutopilotPlaysTheFiveLevels(benchmark::State& state) {
    const bool walkers = state.range(0) != 0;
    double played = 0;
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int level = 0; level < 5; ++level) {
            const double seconds =
                PlayThrough(std::string(MOBTOWN_ROOT) + "/scenarios/autopilot_level" +
                            std::to_string(level) + ".scn",
                            walkers);
            if (seconds < 0) return state.SkipWithError("a play-through did not reach its end");
            played += seconds;
        }
        spent += std::chrono::steady_clock::now() - begin;
    }
    state.counters["game_s"] = played / static_cast<double>(state.iterations());
    state.counters["wall_s"] = spent.count() / static_cast<double>(state.iterations());
    state.counters["game_over_real"] = played / spent.count();
}
BENCHMARK(BM_AutopilotPlaysTheFiveLevels)
    ->ArgName("walkers")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace mobtown::bench
