#!/usr/bin/env bash
# The long concurrency soak: PROCESSES copies of the program save, change, delete and read on one
# database file, OPERATIONS steps each, then the file is checked against what each one logged.
# Prints the figures for docs/reliability.md; exit status 0 when nothing was lost.
#   scripts/soak.sh [PROCESSES] [OPERATIONS] [SEED]     (default 8 processes, 5000 steps each)
# The database and the workers' logs stay in a temporary folder that is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
processes=${1:-8}
operations=${2:-5000}
seed=${3:-1}
build=${VELMORA_BUILD_DIR:-build}
helper="$build/tests/velmora_reliability"
if [ ! -x "$helper" ]; then
  flock /tmp/velmora-build.lock cmake --build "$build" --target velmora_reliability
fi
work=$(mktemp -d /tmp/velmora-soak.XXXXXX)
echo "database and logs: $work"
VELMORA_HOME=$work "$helper" soak --db "$work/soak.mdb" \
  --processes "$processes" --operations "$operations" --seed "$seed"
