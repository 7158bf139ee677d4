#pragma once
// The gameplay level as the driving benchmarks play it: the scene loaded, its intro played
// to the hand-over, the player in the car with the engine on; and a frame timer that keeps
// the car on the avenue that crosses the city.
#include <benchmark/benchmark.h>

#include <functional>

#include "level/game_manager.h"
#include "platform/core/engine.h"

namespace mobtown::bench {

// The build index of the gameplay scene, -1 when the build list has none.
int GameplaySceneIndex(const Engine& engine);

// Loads the gameplay scene into `engine` and plays it until the level controller takes over,
// then gets into the car and starts the engine. Null, with the benchmark skipped and the
// reason given, when the scene does not load or the level never starts.
GameManager* StartDriving(benchmark::State& state, Engine& engine);

// On a phone of the top memory tier, where traffic runs: StartDriving, then the level's own
// enemies take the field (they keep watch: the player is far off) and 3 s pass, so the
// traffic has come out. Null as StartDriving.
GameManager* StartDrivingInTraffic(benchmark::State& state, Engine& engine);

// Puts `car` at the west end of the avenue heading east and lets `settleFrames` frames run.
void ToTheAvenue(Engine& engine, GameObject& car, int settleFrames);

// Times one frame per iteration; every 1800 frames `reset` runs outside the timing. The
// microseconds a frame took on average.
double MicrosecondsPerFrame(benchmark::State& state, Engine& engine,
                            const std::function<void()>& reset);

// Enemies keeping watch along the avenue, past their sight: numbers `from` up to `count`,
// spread evenly over 600 m of it.
void PostWatchers(Engine& engine, int from, int count);

// The frame's cost while `car` drives down the avenue on a steady throttle, put back at its
// west end every 1800 frames.
double MicrosecondsPerFrameDownTheAvenue(benchmark::State& state, Engine& engine,
                                         GameObject& car);

// The physics limit of the frame: the microseconds one fixed step of the Box2D world takes
// alone, the same world as the frame's, timed over `steps` steps after the frames (the
// world goes on without the engine, so time it last).
double MicrosecondsPerWorldStep(Engine& engine, int steps);

}  // namespace mobtown::bench
