#!/usr/bin/env bash
# Sets up, builds and runs the whole suite: once in the release build, the one
# that ships, once more in a debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer (which also keeps the debug-only checks tested);
# makes the release build's Debian packages and starts the game unpacked from
# them; then a short, bounded run of every fuzz program (clang, libFuzzer, the
# same sanitizers); then the browser build. Three native builds in all, so CI
# on two cores stays well within its time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc)}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for preset in release asan; do
  bash scripts/build.sh "$preset"
  echo "[test] running the suite in the $preset build"
  ctest --preset "$preset" -j "$jobs"
done
echo "[test] the Debian packages, from the release build"
JOBS="$jobs" bash scripts/package.sh release
bash scripts/package-check.sh release
echo "[test] fuzz smoke run"
JOBS="$jobs" bash scripts/fuzz-smoke.sh

# --- The browser build: libraries from the cache outside the clone (built once per machine).
echo "[test] the web build"
JOBS="$jobs" bash scripts/build-web.sh

# --- The browser build played by touch in headless Chromium, served by the exported nginx
# front on loopback (skipped, saying why, only where Chromium cannot start).
echo "[test] the web build in headless Chromium"
bash scripts/web-test.sh --no-build
echo "[test] all suites passed"
