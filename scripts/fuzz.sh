#!/usr/bin/env bash
# Long fuzz runs: each program (or the ones named) for a million inputs, on its
# committed seeds plus a working corpus kept in build/fuzz/runs/<target>/corpus
# between runs. Prints per program the runs done and the findings; a finding
# stops that program's run and is kept in build/fuzz/runs/<target>/findings.
# Usage: fuzz.sh [--parallel] [TARGET...]   (targets: see fuzz/README.md)
# Environment: FUZZ_RUNS (default 1000000), JOBS (build jobs), FUZZ_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../fuzz/run-target.sh
source fuzz/run-target.sh

parallel=0
targets=()
for arg in "$@"; do
  case "$arg" in
    --parallel) parallel=1 ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *)
      fuzz_is_target "$arg" || { echo "[fuzz] unknown target $arg (known: ${FUZZ_TARGETS[*]})"; exit 2; }
      targets+=("$arg")
      ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${FUZZ_TARGETS[@]}")

jobs="${JOBS:-$(nproc)}"
runs="${FUZZ_RUNS:-1000000}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"

command -v clang++-14 > /dev/null || { echo "[fuzz] clang++-14 is missing: run scripts/install-deps.sh"; exit 1; }
echo "[fuzz] building preset fuzz${FUZZ_BUILD_DIR:+ in $build}"
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  cmake --preset fuzz -B "$build" > /dev/null
  cmake --build "$build" -j "$jobs" --target fuzz_targets > /dev/null
else
  cmake --preset fuzz > /dev/null
  cmake --build --preset fuzz -j "$jobs" > /dev/null
fi

fuzz_environment
echo "[fuzz] ${targets[*]}: $runs inputs each"
failed=0
if [ "$parallel" -eq 1 ]; then
  pids=()
  for target in "${targets[@]}"; do
    fuzz_run "$build" "$build/runs" "$target" -runs="$runs" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
else
  for target in "${targets[@]}"; do
    fuzz_run "$build" "$build/runs" "$target" -runs="$runs" || failed=1
  done
fi
[ "$failed" -eq 0 ] && echo "[fuzz] no findings" || { echo "[fuzz] findings above"; exit 1; }
