#!/usr/bin/env bash
# Builds the game and plays it: in a desktop window when a display is available (its
# options pass through: `scripts/play.sh --demo` lets the player bot play the levels until
# a key takes over), otherwise the demo run, echoing every step and the game's log and
# writing a picture of each screen it passes into pictures/; the bot plays the first
# level to its end there, so --demo changes nothing without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/mobtown window "$@"
fi
echo "No display: playing scenarios/demo.scn; its pictures go to pictures/." >&2
run_options=()
for option in "$@"; do
  [ "$option" = "--demo" ] || run_options+=("$option")
done
exec build/release/mobtown run scenarios/demo.scn --verbose --shots pictures "${run_options[@]}"
