#!/usr/bin/env bash
# Sets up, builds and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
game=build/release/jigsaw

# A first picture for a new player until the catalogue can download one.
data="${JIGSAW_DATA:-}"
args=()
if [ -n "$data" ]; then args+=(--data "$data"); fi
if [ ! -e "${data:-$HOME/.local/share/PebblePine/JigsawTrails}/settings.db" ]; then
  echo "[play] caching a first picture"
  "$game" "${args[@]}" --put-picture /usr/share/backgrounds/mate/nature/LadyBird.jpg --pieces 48
fi
echo "[play] starting the game"
exec "$game" "${args[@]}"
