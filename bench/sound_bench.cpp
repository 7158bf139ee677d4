// What sound costs the game thread: the sound stage hearing every source in a frame of
// the level while the player drives through full traffic (the engine revving, the driving
// music on), and handing the changes to the speaker's ring, as the window does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter.h"
#include "core/game_state.h"
#include "driving_level.h"
#include "platform/audio/command_ring.h"
#include "platform/audio/sound_stage.h"
#include "platform/device/input.h"

namespace mobtown::bench {
namespace {

constexpr float kFrame = 1.0f / 60;

// The speaker's side of the ring, emptied at once as its mixing thread would.
class RingOutput : public AudioOutput {
  public:
    void Frame(std::span<const VoiceCommand> commands, double) override {
        for (const VoiceCommand& c : commands) ring_.Push(c);
        VoiceCommand taken;
        while (ring_.Pop(taken)) ++handed;
    }
    long long handed = 0;

  private:
    CommandRing ring_;
};

void BM_SoundStageInADrivingFrameWithTraffic(benchmark::State& state) {
    Engine engine{EngineSettings{}};
    GameOf(engine).MemorySize = 2;  // the top tier: traffic runs
    GameManager* gm = StartDriving(state, engine);
    if (!gm) return;
    GameObject* car = gm->AllCars.get();
    if (!car) return state.SkipWithError("no car in play");
    SoundStage stage(std::make_shared<ClipBank>());
    RingOutput speaker;
    stage.AddOutput(&speaker);
    engine.input().Hold(Hands{{}, 0.6f, 0, false});
    ToTheAvenue(engine, *car, 240);
    // The clips are read as they are first heard; a steady frame has them all.
    for (int i = 0; i < 120; ++i) {
        engine.Step(kFrame);
        stage.Frame(engine, kFrame);
    }
    std::uint64_t allocations = 0;
    long long frames = 0;
    int sinceReset = 0;
    for (auto _ : state) {
        if (++sinceReset == 1800) {
            ToTheAvenue(engine, *car, 240);
            sinceReset = 0;
        }
        engine.Step(kFrame);
        const std::uint64_t before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        stage.Frame(engine, kFrame);
        const auto took = std::chrono::steady_clock::now() - start;
        allocations += AllocationCount() - before;
        ++frames;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    engine.input().LetGo();
    if (!AllocationCounterSeesAllocations())
        state.SkipWithError("the allocation counter is not in the build");
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<long long>(frames, 1));
    state.counters["sources_on"] =
        static_cast<double>(engine.GetSystem<AudioRoster>().sources.size());
    state.counters["commands_per_frame"] =
        static_cast<double>(speaker.handed) / static_cast<double>(std::max<long long>(frames, 1));
}
BENCHMARK(BM_SoundStageInADrivingFrameWithTraffic)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mobtown::bench
