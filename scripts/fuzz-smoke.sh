#!/usr/bin/env bash
# CI smoke run of the fuzz programs: builds the fuzz preset (clang 14, libFuzzer,
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs each program on its
# committed seeds for a short, fixed-seed run. Any crash, leak, undefined
# behaviour or broken invariant fails the script.
# Environment: JOBS (build jobs), FUZZ_SMOKE_RUNS (default 100000) and
# FUZZ_SMOKE_SECONDS (default 15) bound each run, whichever comes first;
# FUZZ_BUILD_DIR builds elsewhere than build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../fuzz/run-target.sh
source fuzz/run-target.sh

jobs="${JOBS:-$(nproc)}"
runs="${FUZZ_SMOKE_RUNS:-100000}"
seconds="${FUZZ_SMOKE_SECONDS:-15}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"

command -v clang++-14 > /dev/null || { echo "[fuzz] clang++-14 is missing: run scripts/install-deps.sh"; exit 1; }

build_start=$(date +%s)
echo "[fuzz] configuring preset fuzz${FUZZ_BUILD_DIR:+ in $build}"
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  cmake --preset fuzz -B "$build" > /dev/null
  cmake --build "$build" -j "$jobs" --target fuzz_targets
else
  cmake --preset fuzz > /dev/null
  cmake --build --preset fuzz -j "$jobs"
fi
echo "[fuzz] build took $(( $(date +%s) - build_start )) s"

fuzz_environment
rm -rf "$build/smoke"
failed=0
smoke_start=$(date +%s)
for target in "${FUZZ_TARGETS[@]}"; do
  fuzz_run "$build" "$build/smoke" "$target" -seed=1 -runs="$runs" -max_total_time="$seconds" || failed=1
done
echo "[fuzz] smoke runs took $(( $(date +%s) - smoke_start )) s"
if [ "$failed" -ne 0 ]; then
  echo "[fuzz] smoke run found faults (see above)"
  exit 1
fi
echo "[fuzz] smoke run clean"
