// The benchmarks start as the game does: every type and grant registered once.
#include <benchmark/benchmark.h>

#include "game/game_types.h"

int main(int argc, char** argv) {
    mobtown::RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
