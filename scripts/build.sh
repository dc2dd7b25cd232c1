#!/usr/bin/env bash
# Configures and builds one preset (debug, release or asan), all of it or the
# targets named. Usage: build.sh PRESET [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs="${JOBS:-$(nproc)}"
echo "[build] configuring preset $preset"
cmake --preset "$preset" > /dev/null
echo "[build] building preset $preset with $jobs jobs${*:+ (targets: $*)}"
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
