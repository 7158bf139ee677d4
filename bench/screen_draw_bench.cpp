// What drawing the player's screen costs: one frame of the first level at 1280 x 720 in
// the offscreen picture, with the chase camera on the player's car (the driving view:
// city, car, traffic, the HUD and the minimap). Target: under 4 ms on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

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

void BM_DrawDrivingFrame(benchmark::State& state) {
    char folder[] = "/tmp/mobtown-bench-XXXXXX";
    if (!::mkdtemp(folder)) return state.SkipWithError("no data folder");
    {
        RunOptions options;
        Session session(options, folder);
        // The player gets into the first level's car and drives off, traffic about.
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
        Engine& engine = session.engine();
        std::string error;
        DrawingKit* kit = SharedKit(error);
        Picture picture;
        if (!kit || !picture.Make(1280, 720, error)) return state.SkipWithError(error.c_str());
        Painter painter(picture, kit->fonts, kit->art);
        ScreenInput input;
        for (auto _ : state) {
            DrawScreen(engine, painter, input);
            benchmark::DoNotOptimize(picture.pixels());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_DrawDrivingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mobtown::bench
