#!/usr/bin/env bash
# Builds the game and plays the demo run, echoing every step and the game's log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/mobtown run scenarios/demo.scn --verbose "$@"
