#!/usr/bin/env bash
# Saves a screenshot of the running puzzle scene under Xvfb.
# Usage: screenshot.sh OUT.png [PIECES] [PICTURE]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?usage: screenshot.sh OUT.png [PIECES] [PICTURE]}"
pieces="${2:-48}"
picture="${3:-/usr/share/backgrounds/mate/nature/LadyBird.jpg}"
game="${GAME:-build/release/jigsaw}"
[ -x "$game" ] || bash scripts/build.sh release jigsaw
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$game" --data "$data" --put-picture "$picture" --pieces "$pieces"
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data "$data" --scene GameScene --frames 60 --screenshot "$out"
echo "[screenshot] saved $out"
