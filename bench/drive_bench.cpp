// What a frame of the level costs while the player drives: the gameplay scene with the
// city's environment, its scripts, the driving HUD and the car at full speed on Box2D with
// every building, toll booth and end trigger of the level, on one core.
#include <benchmark/benchmark.h>

#include "driving_level.h"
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
    GameManager* gm = StartDriving(state, engine);
    if (!gm) return;
    // The director asked for the environment as the scene started; it has arrived by now.
    if (!engine.FindPath("/Environment")) return state.SkipWithError("no environment");
    for (int i = 0; i < 10; ++i) engine.Step(kFrame);  // the car settles at its start pose
    GameObject* car = gm->AllCars.get();
    if (!car) return state.SkipWithError("no car in play");
    // Full throttle along the avenue across the city, back at its west end every 30 s.
    const auto toTheAvenue = [&] { ToTheAvenue(engine, *car, 120); };
    engine.input().Hold(Hands{{}, 1, 0, false});
    toTheAvenue();
    state.counters["us_per_frame"] = MicrosecondsPerFrame(state, engine, toTheAvenue);
    state.counters["car_kmh"] = car->GetComponent<Rigidbody>()->speed() * 3.6;
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mobtown::bench
