#!/usr/bin/env bash
# Builds the debug preset and runs the crash-consistency kill test: the writer is
# killed with SIGKILL this many times (default 1000) and what it left is checked
# after each kill. Prints the tally. Usage: kill-test.sh [KILLS]
# JIGSAW_KILL_SEED repeats the kill plan of an earlier run.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-1000}"
bash scripts/build.sh debug jigsaw_tests crash_writer

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
echo "[kill-test] $kills kills"
started=$SECONDS
status=0
JIGSAW_KILLS="$kills" build/debug/tests/jigsaw_tests \
  --gtest_filter='CrashConsistency.*:Crash/CacheCheck.*:CacheCheck.*:StaleTemps.*' 2>&1 | tee "$log" || status=$?
echo
grep '^\[kill test\]' "$log" || echo "[kill-test] no tally: the kill test did not run"
echo "[kill-test] took $((SECONDS - started)) s, $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
exit "$status"
