#!/usr/bin/env bash
# Builds the release (GCC) and sanitizer (Clang) presets and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
for preset in release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
