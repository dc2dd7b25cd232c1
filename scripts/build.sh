#!/usr/bin/env bash
# Configures and builds one preset (debug, release or asan). Usage: build.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
jobs="${JOBS:-$(nproc)}"
echo "[build] configuring preset $preset"
cmake --preset "$preset" > /dev/null
echo "[build] building preset $preset with $jobs jobs"
cmake --build --preset "$preset" -j "$jobs"
