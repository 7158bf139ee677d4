// What a frame costs with a city's worth of scripts: the Update pass alone, beside the limit
// of a bare loop of virtual calls over as many objects on the heap (bare_loop.h); the same
// pass over a full queue of sleeping routines and pending delayed calls; and what a steady
// frame asks of the heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bare_loop.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "probe_type.h"
#include "temp_game_root.h"

namespace mobtown::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kScripts = 10'000;
constexpr int kSleepingRoutines = 100'000;
constexpr int kPendingCalls = 100'000;
constexpr float kLongWait = 1e6f;
// Frames run before measuring, so queues and lists have grown to their steady size.
constexpr int kWarmUpFrames = 120;

// The least an Update can do: count frames. On demand it also sleeps, wakes every frame,
// wakes on a short timer and re-queues a delayed call, to fill the routine queue.
class BenchCounter : public Script {
    MOBTOWN_COMPONENT(BenchCounter, Script)
  public:
    void Update() override { ++updates; }
    Routine Doze() { co_await Wait(kLongWait); }
    Routine Pulse() {
        for (;;) {
            co_await NextFrame();
            ++wakes;
        }
    }
    Routine Beat() {
        for (;;) {
            co_await Wait(0.05f);
            ++wakes;
        }
    }
    void Remind() { ++wakes; }
    void Repeat() {
        ++wakes;
        Invoke(repeatName, 0.1f);
    }

    std::uint64_t updates = 0;
    std::uint64_t wakes = 0;
    const char* repeatName = "Repeat";
};
MOBTOWN_PROBE_TYPE(BenchCounter)
void BenchCounter::Describe(Describer<BenchCounter>& d) {
    MOBTOWN_OP(d, Remind);
    MOBTOWN_OP(d, Repeat);
    // As long as the ad manager's delayed calls, past the short-text buffer of std::string.
    d.Op("RepeatShowRewardedInterstitialAd", &BenchCounter::Repeat);
}

// A running engine in a temporary game root with `scripts` updating scripts, each on
// its own root object, past their Start.
class FrameWorld {
  public:
    explicit FrameWorld(int scripts) {
        scripts_.reserve(scripts);
        for (int i = 0; i < scripts; ++i)
            scripts_.push_back(
                engine_.CreateObject("Counter" + std::to_string(i))->AddComponent<BenchCounter>());
        Step();
    }
    bool ok() const { return root_.ok(); }
    std::size_t Queued() { return engine_.scheduler().Pending(); }

    void Step() {
        engine_.Step(kFrame);
        ++frames_;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // The nanoseconds each of `count` frames took.
    std::vector<double> TimeEachFrame(int count) {
        std::vector<double> times(count);
        for (double& time : times) {
            const auto start = std::chrono::steady_clock::now();
            Step();
            time =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count();
        }
        return times;
    }

    // Routines that sleep and calls that wait far past the run, spread over the scripts.
    void AddSleepers(int routines, int calls) {
        for (int i = 0; i < routines; ++i) {
            BenchCounter* s = scripts_[i % scripts_.size()];
            s->StartRoutine("Doze", s->Doze());
        }
        for (int i = 0; i < calls; ++i) scripts_[i % scripts_.size()]->Invoke("Remind", kLongWait);
    }
    // One frame long enough for every sleeper to wake and end, emptying the queue.
    void FastForwardPastSleepers() {
        const float scale = engine_.timeScale;
        engine_.timeScale = 2 * kLongWait / kFrame;
        Step();
        engine_.timeScale = scale;
    }

    // What keeps a live scene's queue moving: routines due every frame and on a short
    // timer, and delayed calls that queue themselves again under `callName`.
    void AddSteadyTraffic(int each, const char* callName) {
        for (int i = 0; i < each; ++i) {
            BenchCounter* s = scripts_[(3 * i) % scripts_.size()];
            s->StartRoutine("Pulse", s->Pulse());
            s = scripts_[(3 * i + 1) % scripts_.size()];
            s->StartRoutine("Beat", s->Beat());
            s = scripts_[(3 * i + 2) % scripts_.size()];
            s->repeatName = callName;
            s->Invoke(callName, 0.1f);
        }
    }

    // An Update the engine skipped would make a frame look cheaper than it is.
    bool EveryScriptUpdatedEachFrame() const {
        std::uint64_t updates = 0;
        for (const BenchCounter* s : scripts_) updates += s->updates;
        return updates == frames_ * scripts_.size();
    }
    std::uint64_t Wakes() const {
        std::uint64_t total = 0;
        for (const BenchCounter* s : scripts_) total += s->wakes;
        return total;
    }

  private:
    TempGameRoot root_;
    Engine engine_{EngineSettings{root_.path()}};
    std::vector<BenchCounter*> scripts_;
    std::uint64_t frames_ = 0;
};

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Runs the benchmark loop, one frame per iteration; returns the nanoseconds per frame.
double TimeFrames(benchmark::State& state, FrameWorld& world) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.Step();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(state.iterations());
}

// As many bare objects, called in shuffled order: once with a virtual call each (the limit
// a frame of scripts is held to), once with the counting done in the loop itself, which
// shows what the calls alone cost.
class BareLoop {
  public:
    explicit BareLoop(int objects) {
        for (int i = 0; i < objects; ++i) owned_.push_back(MakeBareObject());
        for (const auto& o : owned_) order_.push_back(o.get());
        std::shuffle(order_.begin(), order_.end(), std::mt19937(26));
    }
    // The nanoseconds one pass took.
    double TimeCalls() {
        return Time([this] {
            for (BareObject* o : order_) o->Update();
        });
    }
    double TimeCounting() {
        return Time([this] {
            for (BareObject* o : order_) ++o->updates;
        });
    }

  private:
    template <class Pass>
    static double Time(Pass pass) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        benchmark::ClobberMemory();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
            .count();
    }

    std::vector<std::unique_ptr<BareObject>> owned_;
    std::vector<BareObject*> order_;
};

// Frames and bare passes take turns, so all see the same load on a busy machine.
void BM_FrameOfUpdatingScripts(benchmark::State& state) {
    FrameWorld world(kScripts);
    if (!world.ok()) return state.SkipWithError("cannot write a temporary game root");
    BareLoop bare(kScripts);
    world.Frames(kWarmUpFrames);
    std::vector<double> frames, calls, counts;
    for (auto _ : state) {
        frames.push_back(world.TimeEachFrame(1)[0]);
        calls.push_back(bare.TimeCalls());
        counts.push_back(bare.TimeCounting());
    }
    if (!world.EveryScriptUpdatedEachFrame())
        return state.SkipWithError("a script missed its Update");
    const double frameNs = Median(frames), bareNs = Median(calls), countNs = Median(counts);
    state.counters["ns_per_frame"] = frameNs;
    state.counters["ns_per_script"] = frameNs / kScripts;
    state.counters["bare_ns_per_call"] = bareNs / kScripts;
    state.counters["script_over_bare"] = frameNs / bareNs;
    state.counters["no_call_ns_per_object"] = countNs / kScripts;
    state.counters["script_over_no_call"] = frameNs / countNs;
}
BENCHMARK(BM_FrameOfUpdatingScripts);

// The queue adds well under a microsecond to a frame of some 100 us, far less than what
// the frame time drifts from one run to the next on a busy machine. So each iteration
// pairs frames of one world without and then with the queue, filled and then emptied
// again, and reports the median of the paired differences.
constexpr int kPairedFrames = 300;
constexpr int kSettleFrames = 30;

void BM_FrameOfUpdatingScriptsOverSleepingQueue(benchmark::State& state) {
    FrameWorld world(kScripts);
    if (!world.ok()) return state.SkipWithError("cannot write a temporary game root");
    world.Frames(kWarmUpFrames);
    std::vector<double> without, with, extra;
    for (auto _ : state) {
        const double baseline = Median(world.TimeEachFrame(kPairedFrames));
        world.AddSleepers(kSleepingRoutines, kPendingCalls);
        if (world.Queued() != kSleepingRoutines + kPendingCalls)
            return state.SkipWithError("the sleeping queue is not what was set up");
        world.Frames(kSettleFrames);
        const std::uint64_t wakes = world.Wakes();
        const double loaded = Median(world.TimeEachFrame(kPairedFrames));
        if (world.Wakes() != wakes) return state.SkipWithError("a sleeper woke early");
        world.FastForwardPastSleepers();
        if (world.Queued() != 0) return state.SkipWithError("the sleeping queue did not empty");
        world.Frames(kSettleFrames);
        state.SetIterationTime(loaded * 1e-9);
        without.push_back(baseline);
        with.push_back(loaded);
        extra.push_back(loaded - baseline);
    }
    if (!world.EveryScriptUpdatedEachFrame())
        return state.SkipWithError("a script missed its Update");
    state.counters["queued"] = kSleepingRoutines + kPendingCalls;
    state.counters["ns_per_frame"] = Median(with);
    state.counters["ns_per_frame_without_queue"] = Median(without);
    state.counters["extra_ns_per_frame"] = Median(extra);
}
BENCHMARK(BM_FrameOfUpdatingScriptsOverSleepingQueue)->UseManualTime()->Iterations(15);

// Each of `kTraffic` scripts wakes every frame, each of as many on a 50 ms timer, and as
// many delayed calls re-queue themselves every 100 ms, over the sleeping queue of (2).
constexpr int kTraffic = 1'000;

void BM_SteadyFrameAllocations(benchmark::State& state, const char* callName) {
    if (!AllocationCounterSeesAllocations())
        return state.SkipWithError("the allocation counter does not see a deliberate allocation");
    FrameWorld world(kScripts);
    if (!world.ok()) return state.SkipWithError("cannot write a temporary game root");
    world.AddSleepers(kSleepingRoutines, kPendingCalls);
    world.AddSteadyTraffic(kTraffic, callName);
    world.Frames(kWarmUpFrames);
    const std::uint64_t wakes = world.Wakes();
    const std::uint64_t before = AllocationCount();
    const double frameNs = TimeFrames(state, world);
    const std::uint64_t allocations = AllocationCount() - before;
    const auto frames = static_cast<double>(state.iterations());
    if (!world.EveryScriptUpdatedEachFrame())
        return state.SkipWithError("a script missed its Update");
    // At least every pulse must have run, or the frames were not the steady ones meant.
    if (world.Wakes() - wakes < static_cast<std::uint64_t>(state.iterations()) * kTraffic)
        return state.SkipWithError("the routines of the steady traffic did not run");
    state.counters["ns_per_frame"] = frameNs;
    state.counters["wakes_per_frame"] = static_cast<double>(world.Wakes() - wakes) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, short_call_names, "Repeat");
BENCHMARK_CAPTURE(BM_SteadyFrameAllocations, long_call_names, "RepeatShowRewardedInterstitialAd");

}  // namespace
}  // namespace mobtown::bench
