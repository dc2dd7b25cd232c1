#!/usr/bin/env bash
# Sets up, builds and starts the game with the local content server as its backend.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/setup-content.sh
bash scripts/build.sh release jigsaw content_server_app

server=build/release/server/jigsaw-content-server
game=build/release/jigsaw
port="${JIGSAW_PORT:-8642}"
# The release build's own address is the studio's https front; here it is the local server.
args=(--server "http://127.0.0.1:$port")
if [ -n "${JIGSAW_DATA:-}" ]; then args+=(--data "$JIGSAW_DATA"); fi

if curl -fsS "http://127.0.0.1:$port/" > /dev/null 2>&1; then
  echo "[play] a content server already answers on port $port"
else
  echo "[play] starting the content server on 127.0.0.1:$port"
  "$server" --content content --host 127.0.0.1 --port "$port" > build/content-server.log 2>&1 &
  server_pid=$!
  trap 'echo "[play] stopping the content server"; kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    curl -fsS "http://127.0.0.1:$port/" > /dev/null 2>&1 && break
    kill -0 "$server_pid" 2>/dev/null || { echo "[play] the content server did not start; see build/content-server.log"; exit 1; }
    sleep 0.1
  done
fi
echo "[play] starting the game"
"$game" "${args[@]}"
