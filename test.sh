#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# VELMORA_SANITIZE=1 ./test.sh builds into ./build-sanitize with the sanitizers and runs there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ "${VELMORA_SANITIZE:-0}" = 1 ]; then
  build=${VELMORA_BUILD_DIR:-build-sanitize}
else
  build=${VELMORA_BUILD_DIR:-build}
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure -j 2 "$@"
