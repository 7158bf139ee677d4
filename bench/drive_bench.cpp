// What a frame of the level costs while the player drives: the gameplay scene with the
// city's environment, its scripts, the driving HUD and the car at full speed on Box2D with
// every building, toll booth and end trigger of the level, on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/device/input.h"
#include "platform/kits/vehicle.h"
#include "platform/physics/physics.h"

namespace mobtown::bench {
namespace {

constexpr float kFrame = 1.0f / 60;

void BM_DrivingFrame(benchmark::State& state) {
    Engine engine{EngineSettings{}};
    int index = -1;
    for (size_t i = 0; i < engine.BuildList().size(); ++i)
        if (engine.BuildList()[i].name == "Gangster Mode") index = static_cast<int>(i);
    if (index < 0 || !engine.LoadSceneNow(index))
        return state.SkipWithError("the gameplay scene does not load");
    // The director asks for the environment as the scene starts; it arrives frames later.
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);
    if (!engine.FindPath("/Environment")) return state.SkipWithError("no environment");
    GameManager* gm = nullptr;
    engine.ForEachObject([&](GameObject* o) {
        if (!gm) gm = o->GetComponent<GameManager>();
    });
    if (!gm) return state.SkipWithError("no level controller");
    // The intro plays to its end and hands over to the level; then into the car, engine on.
    for (int i = 0; i < 60 * 120 && !gm->isActiveAndEnabled(); ++i) engine.Step(kFrame);
    if (!gm->isActiveAndEnabled()) return state.SkipWithError("the level never starts");
    gm->CarEnterFn();
    gm->EngineBtnCor();
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);  // the car settles at its start pose
    GameObject* car = gm->AllCars.get();
    if (!car) return state.SkipWithError("no car in play");
    // Full throttle along the avenue across the city, back at its west end every 30 s.
    const auto toTheAvenue = [&] {
        car->SetPositionAndRotation({-400, 0, -5.25f}, Quat::FromEuler({0, 90, 0}));
        for (int i = 0; i < 120; ++i) engine.Step(kFrame);
    };
    Input::Hold(Hands{{}, 1, 0, false});
    toTheAvenue();
    int frames = 0;

    std::chrono::duration<double, std::micro> stepping{0};
    for (auto _ : state) {
        if (++frames % 1800 == 0) {
            state.PauseTiming();
            toTheAvenue();
            state.ResumeTiming();
        }
        const auto begin = std::chrono::steady_clock::now();
        engine.Step(kFrame);
        stepping += std::chrono::steady_clock::now() - begin;
    }
    state.counters["us_per_frame"] = stepping.count() / static_cast<double>(state.iterations());
    state.counters["car_kmh"] = car->GetComponent<Rigidbody>()->speed() * 3.6;
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mobtown::bench
