#!/usr/bin/env bash
# Configures (once) and builds Velmora into ./build with Ninja; with VELMORA_SANITIZE=1 into
# ./build-sanitize with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
if [ "${VELMORA_SANITIZE:-0}" = 1 ]; then
  build=${VELMORA_BUILD_DIR:-build-sanitize}
  options+=(-DVELMORA_SANITIZE=ON)
else
  build=${VELMORA_BUILD_DIR:-build}
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@"
fi
cmake --build "$build" -j "$(nproc)"
