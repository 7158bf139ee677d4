// What drawing the player's screen costs: frames of the first level in the offscreen
// picture, with the chase camera on the player's car (the driving view: the city with its
// buildings, car, traffic, the HUD and the minimap, all from art). Targets on one core:
// under 4 ms at 1280 x 720 and under 8 ms at 1920 x 1080, and after the first frames no
// allocation per frame ("allocs_per_frame"). BM_DrawDrivingFrame draws one moment over and
// over; BM_DrawDrivingOn lets the game go on a frame between pictures (the car speeding up
// down the avenue, the camera pulling out, new streets coming into view), timing only the
// drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "alloc_counter.h"
#include "app/render/screen_renderer.h"
#include "app/runner/scenario_session.h"

namespace mobtown::bench {
namespace {

bool Play(Session& session, const std::string& line) {
    Words words;
    PreparedLine prepared;
    std::string error;
    return SplitWords(line, words, error) && PrepareLine(words, prepared, error) &&
           session.Run(prepared).status == Status::Ok;
}

// `measure(session, painter)` with the player driving off in the first level's car, traffic
// about, and a painter on a picture of the benchmark's size.
template <typename Measure>
void WhileDriving(benchmark::State& state, Measure&& measure) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    char folder[] = "/tmp/mobtown-bench-XXXXXX";
    if (!::mkdtemp(folder)) return state.SkipWithError("no data folder");
    {
        RunOptions options;
        Session session(options, folder);
        for (const char* line :
             {"start \"Gangster Mode\" level 0",
              "until active AnimationsHandler.SkipBton within 10", "wait 1",
              "press AnimationsHandler.SkipBtonFn", "until enabled GameManager within 10",
              "press GameManager.InsPnlOk", "wait 1.5",
              "enter /Player GameManager.PlayerCarScript.EnterRing", "frames 1",
              "press GameManager.CarEnterFn", "press GameManager.EngineBtnCor", "input drive 1 0",
              "wait 2", "expect active GameManager.ChaseCamera",
              "expect field GameManager.PlayerCarRb.speed > 1"})
            if (!Play(session, line)) return state.SkipWithError(line);
        std::string error;
        DrawingKit* kit = SharedKit(error);
        Picture picture;
        if (!kit || !picture.Make(width, height, error)) return state.SkipWithError(error.c_str());
        Painter painter(picture, kit->fonts, kit->art);
        measure(session, painter);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void BM_DrawDrivingFrame(benchmark::State& state) {
    WhileDriving(state, [&state](Session& session, Painter& painter) {
        Engine& engine = session.engine();
        ScreenInput input;
        // The first frames read the art and lay out the text; the rest are the steady cost.
        for (int warm = 0; warm < 3; ++warm) DrawScreen(engine, painter, input);
        const std::uint64_t before = AllocationCount();
        std::int64_t frames = 0;
        for (auto _ : state) {
            DrawScreen(engine, painter, input);
            benchmark::DoNotOptimize(painter.cairo());
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            frames ? static_cast<double>(AllocationCount() - before) / frames : 0;
    });
}

void BM_DrawDrivingOn(benchmark::State& state) {
    WhileDriving(state, [&state](Session& session, Painter& painter) {
        Engine& engine = session.engine();
        ScreenInput input;
        for (int warm = 0; warm < 3; ++warm) DrawScreen(engine, painter, input);
        std::uint64_t allocations = 0;
        std::int64_t frames = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (!Play(session, "frames 1")) return state.SkipWithError("the game stopped");
            state.ResumeTiming();
            const std::uint64_t before = AllocationCount();
            DrawScreen(engine, painter, input);
            allocations += AllocationCount() - before;
            benchmark::DoNotOptimize(painter.cairo());
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            frames ? static_cast<double>(allocations) / frames : 0;
    });
}

BENCHMARK(BM_DrawDrivingFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DrawDrivingOn)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace mobtown::bench
