#!/usr/bin/env bash
# The web build's figures in headless Chromium against its yardsticks (bench/web/bench.mjs):
# builds the yardstick pages, and the web build and jigsaw-content-server when they are missing.
# RUNS=5 IDLE_SECONDS=10 DRAG_FRAMES=180 by default; ONLY=visit,idle,drag,memory,yardsticks;
# ONLY=pictures (on its own: it adds PHOTOS=6 camera photos to the category) counts the tasks over
# 50 ms once the menu shows.
# BENCH_TIMELINE=1 prints when each first visit's files, log lines and compile came; BENCH_PROFILE=1
# the game's CPU profile up to its first frame (wasm names with a --profiling-funcs link).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/web/jigsaw.wasm ] || bash scripts/build-web.sh
[ -x build/debug/server/jigsaw-content-server ] || bash scripts/build.sh debug content_server_app
bash bench/web/build.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
CHROMIUM="$(command -v chromium)" NGINX="$(command -v nginx || echo /usr/sbin/nginx)" node bench/web/bench.mjs
