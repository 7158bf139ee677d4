#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present. As root it installs the
# missing ones; otherwise it prints the exact apt-get line and stops.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev cmake ninja-build nlohmann-json3-dev libgtest-dev
          libgmock-dev libbenchmark-dev libcpp-httplib-dev libbox2d-dev
          pkg-config libsdl2-dev libcairo2-dev librsvg2-dev libx11-dev fonts-dejavu-core
          fonts-bebas-neue libsdl2-mixer-dev libsndfile1-dev libfluidsynth-dev
          timgm6mb-soundfont sox xvfb xdotool python3 gnuplot-nox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
