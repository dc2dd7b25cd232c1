#!/usr/bin/env bash
# Builds one preset (release unless named) and makes its Debian packages with
# CPack into build/PRESET/packages/: jigsaw-trails (the game) and
# jigsaw-trails-server (the content server with content/ as its sample content;
# for a release the sample pictures are made first).
# Usage: package.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/install-deps.sh
if [ "$preset" = release ]; then bash scripts/setup-content.sh; fi
bash scripts/build.sh "$preset"
out="build/$preset/packages"
rm -rf "$out"
echo "[package] making the Debian packages of the $preset build"
cpack --config "build/$preset/CPackConfig.cmake" -B "$out" > "build/$preset/cpack.log" 2>&1 \
  || { cat "build/$preset/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
for deb in "$out"/*.deb; do echo "[package] $deb"; done
