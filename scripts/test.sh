#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once in the debug build, once more
# under AddressSanitizer and UndefinedBehaviorSanitizer; makes the debug build's
# Debian package and starts the game unpacked from it; then a short, bounded run
# of every fuzz program (clang, libFuzzer, the same sanitizers); then the browser build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for preset in debug asan; do
  bash scripts/build.sh "$preset"
  echo "[test] running the suite in the $preset build"
  ctest --preset "$preset" -j "$jobs"
done
echo "[test] the Debian package, from the debug build"
JOBS="$jobs" bash scripts/package.sh debug
bash scripts/package-check.sh debug
echo "[test] fuzz smoke run"
JOBS="$jobs" bash scripts/fuzz-smoke.sh

# --- The browser build: libraries from the cache outside the clone (built once per machine).
echo "[test] the web build"
JOBS="$jobs" bash scripts/build-web.sh
echo "[test] all suites passed"
