#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     SECONDS per target (default 60); TARGET as
#                                             "mime" or "fuzz_mime" (default: every target)
# Inputs that grew the coverage go to build-fuzz/corpus/<target>, beside the seeds the project
# keeps in fuzz/corpus/<target>; a crash or a sanitizer finding is written to
# build-fuzz/findings/<target>/ and the run ends non-zero. VELMORA_FUZZ_SKIP_BUILD=1 runs what
# is built. Not part of the ordinary build or CI.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(inifile rowsetxml numbers mime msg mbox vcard icalendar weborder webrequest)
targets=("${@:-${all[@]}}")

packages=(clang libfuzzer-14-dev libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/deps.sh

build=${VELMORA_FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  # Debug keeps Qt's and our asserts; -O1 keeps the fuzzer fast enough.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_BUILD_BENCH=OFF
fi
names=()
for t in "${targets[@]}"; do names+=("fuzz_${t#fuzz_}"); done
if [ "${VELMORA_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  lock=()
  [ -e /tmp/velmora-build.lock ] && lock=(flock /tmp/velmora-build.lock)
  "${lock[@]}" cmake --build "$build" -j "${VELMORA_FUZZ_JOBS:-2}" --target "${names[@]}"
fi

export LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
# Whole stacks on every allocation: the leak suppressions name frames deep in the libraries.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0}

status=0
summary=()
for name in "${names[@]}"; do
  t=${name#fuzz_}
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  log="$build/findings/$t.log"
  echo "== $name: $seconds s"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  set +e
  "$build/fuzz/$name" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  found=$(find "$findings" -maxdepth 1 -type f | wc -l)
  summary+=("$(printf '%-12s %6ss %10s inputs  cov %6s  findings %s' "$t" "$seconds" "${runs:-?}" "${cov:-?}" "$found")")
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    status=1
    echo "   finding (exit $rc); log: $log"
    grep -m3 -E 'ERROR: |runtime error|broken promise' "$log" | sed 's/^/   /' || true
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit $status
