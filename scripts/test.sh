#!/usr/bin/env bash
# Builds the release (GCC) and sanitizer (Clang) presets and runs every test in both, then
# builds the fuzz targets (Clang's libFuzzer) and runs each a short fixed number of times.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for preset in release asan fuzz; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
