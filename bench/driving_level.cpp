/*
 * Brings an engine to the state the driving benchmarks measure, then times it. Setup runs from the
 * scene index through loading and the intro to the player in the car, and the traffic variant adds
 * enemies and traffic on top. The timers then step that same engine, so a null from setup has to
 * end the benchmark first.
 */
#include "driving_level.h"

#include <chrono>
#include <string>

#include "core/game_state.h"
#include "platform/device/input.h"
#include "platform/kits/enemy_ai.h"
#include "platform/kits/health.h"
#include "platform/physics/box2d_world.h"
#include "platform/physics/physics.h"

namespace mobtown::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFramesBetweenResets = 1800;

}  // namespace

int GameplaySceneIndex(const Engine& engine) {
    int index = -1;
    // There is no early exit: if two entries carry the name, the last one wins.
    for (size_t i = 0; i < engine.BuildList().size(); ++i)
        if (engine.BuildList()[i].name == "Gangster Mode") index = static_cast<int>(i);
    return index;
}

GameManager* StartDriving(benchmark::State& state, Engine& engine) {
    const int index = GameplaySceneIndex(engine);
    if (index < 0 || !engine.LoadSceneNow(index)) {
        state.SkipWithError("the gameplay scene does not load");
        return nullptr;
    }
    GameManager* gm = nullptr;
    engine.ForEachObject([&](GameObject* o) {
        if (!gm) gm = o->GetComponent<GameManager>();
    });
    if (!gm) {
        state.SkipWithError("no level controller");
        return nullptr;
    }
    // The intro plays to its end and hands over to the level.
    for (int i = 0; i < 60 * 120 && !gm->isActiveAndEnabled(); ++i) engine.Step(kFrame);
    // The loop above gives up after 7200 frames, 120 s of game time, so the controller may still
    // be disabled here.
    if (!gm->isActiveAndEnabled()) {
        state.SkipWithError("the level never starts");
        return nullptr;
    }
    gm->CarEnterFn();
    gm->EngineBtnCor();
    return gm;
}

GameManager* StartDrivingInTraffic(benchmark::State& state, Engine& engine) {
    // Set before the scene loads, so code that reads the tier while starting already sees it.
    GameOf(engine).MemorySize = 2;
    GameManager* gm = StartDriving(state, engine);
    if (!gm) return nullptr;
    gm->LvlOriginalEnemy[gm->Lvl].Call(&GameObject::SetActive, true);
    for (int i = 0; i < 60 * 3; ++i) engine.Step(kFrame);  // traffic starts 1 s in
    return gm;
}

void ToTheAvenue(Engine& engine, GameObject& car, int settleFrames) {
    car.SetPositionAndRotation({-400, 0, -5.25f}, Quat::FromEuler({0, 90, 0}));
    for (int i = 0; i < settleFrames; ++i) engine.Step(kFrame);
}

double MicrosecondsPerFrame(benchmark::State& state, Engine& engine,
                            const std::function<void()>& reset) {
    int frames = 0;
    std::chrono::duration<double, std::micro> stepping{0};
    for (auto _ : state) {
        // The count rises before the test, so the first reset comes ahead of the 1800th frame,
        // after 1799 timed ones.
        if (++frames % kFramesBetweenResets == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
        // A separate clock around the step alone keeps the reset out of the returned average.
        const auto begin = std::chrono::steady_clock::now();
        engine.Step(kFrame);
        stepping += std::chrono::steady_clock::now() - begin;
    }
    return stepping.count() / static_cast<double>(state.iterations());
}

// `steps` must be above zero, since it divides the total.
double MicrosecondsPerWorldStep(Engine& engine, int steps) {
    Box2DWorld& world = engine.GetSystem<PhysicsWorld>().simulation();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) world.Step();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - begin;
    return spent.count() / steps;
}

void PostWatchers(Engine& engine, int from, int count) {
    for (int i = from; i < count; ++i) {
        GameObject* enemy = engine.CreateObject("Bench Enemy " + std::to_string(i));
        // Spacing depends on `count`, not on `from`: with a count of 10, number 0 stands at x =
        // -300 and number 9 at 240.
        enemy->SetPosition({-300.0f + 600.0f * static_cast<float>(i) / count, 0, 12});
        enemy->AddComponent<Health>();
        enemy->AddComponent<EnemyAI>()->target = engine.FindPath("/Player");
    }
}

double MicrosecondsPerFrameDownTheAvenue(benchmark::State& state, Engine& engine,
                                         GameObject& car) {
    const auto toTheAvenue = [&] { ToTheAvenue(engine, car, 600); };
    // Held before the car is placed, so the 600 settling frames, 10 s, already run under throttle.
    engine.input().Hold(Hands{{}, 0.6f, 0, false});
    toTheAvenue();
    const double microseconds = MicrosecondsPerFrame(state, engine, toTheAvenue);
    engine.input().LetGo();
    return microseconds;
}

}  // namespace mobtown::bench
