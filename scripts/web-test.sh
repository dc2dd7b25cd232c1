#!/usr/bin/env bash
# The web build played in Debian's headless Chromium: exported with the content, served by
# nginx on a free loopback port, driven by touch through the DevTools protocol
# (tests/web/play.mjs). Reuses the web build and the release build's jigsaw-content-server (the
# build CI makes; the debug build's where only that one is there); builds them otherwise. Skips, saying why, only where Chromium cannot start.
# Usage: web-test.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
log() { echo "[web-test] $*"; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
need=()
command -v chromium > /dev/null || need+=(chromium)
command -v nginx > /dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
command -v node > /dev/null || need+=(nodejs)
if [ ${#need[@]} -gt 0 ]; then
  log "installing: ${need[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi
# Debian's npm only beside Debian's node: another node brings its own npm.
if ! command -v npm > /dev/null; then
  if dpkg-query -W -f='${Status}' nodejs 2>/dev/null | grep -q "install ok installed"; then
    $SUDO apt-get install -y -q --no-install-recommends npm
  else
    log "npm is missing beside a node that is not Debian's"; exit 1
  fi
fi

server=build/release/server/jigsaw-content-server
[ -x "$server" ] || [ ! -x build/debug/server/jigsaw-content-server ] || server=build/debug/server/jigsaw-content-server
if [ "${1:-}" != "--no-build" ]; then
  [ -f build/web/jigsaw.wasm ] || bash scripts/build-web.sh
  [ -x "$server" ] || bash scripts/build.sh release content_server_app
fi

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
log "playing the web build in headless Chromium"
JIGSAW_WEB_BUILD="$PWD/build/web" JIGSAW_CONTENT_SERVER="$PWD/$server" \
  CHROMIUM="$(command -v chromium)" NGINX="$(command -v nginx || echo /usr/sbin/nginx)" \
  node tests/web/play.mjs
