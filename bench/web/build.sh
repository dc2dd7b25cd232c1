#!/usr/bin/env bash
# Builds the bench's two yardstick pages (bare.c, quad.c) with Debian's emscripten and the SDL2
# that scripts/build-web.sh built into its cache. Output: build/web-bench/{bare,quad}.{html,js,wasm}.
set -euo pipefail
cd "$(dirname "$0")/../.."
cache="${JIGSAW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jigsaw-web}"
sdl="$(ls -d "$cache"/sdl2-2.* 2>/dev/null | sort -V | tail -1)"
if [ -z "$sdl" ] || [ ! -f "$sdl/lib/libSDL2.a" ]; then
  echo "[web-bench] no SDL2 in $cache: run scripts/build-web.sh first" >&2; exit 1
fi
for d in /usr/share/nodejs /usr/lib/nodejs; do
  if [ -d "$d/acorn" ]; then export NODE_PATH="$d${NODE_PATH:+:$NODE_PATH}"; break; fi
done
export EMSDK_PYTHON=/usr/bin/python3
out=build/web-bench
mkdir -p "$out"
for page in bare quad; do
  emcc -O2 -I"$sdl/include/SDL2" bench/web/$page.c "$sdl/lib/libSDL2.a" -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 \
    -o "$out/$page.js"
  sed "s/@PAGE@/$page/g" bench/web/page.html > "$out/$page.html"
done
# The floor: a page that runs nothing at all.
cp bench/web/blank.html "$out/blank.html"
echo "[web-bench] built $out/bare and $out/quad with $(basename "$sdl")"
