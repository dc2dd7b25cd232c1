#!/usr/bin/env bash
# Unpacks the game's Debian package of a preset (made by package.sh) into a
# scratch root with dpkg-deb -x, as dpkg would lay it out, checks that its
# library dependencies were filled in, and starts the unpacked game headless
# from another folder. Usage: package-check.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
deb="$(ls build/"$preset"/packages/jigsaw-trails_*.deb)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "[package] FAIL: $*" >&2; exit 1; }

depends="$(dpkg-deb --field "$deb" Depends)"
echo "[package] $(basename "$deb") depends on: $depends"
grep -q "libsdl2" <<< "$depends" || fail "no library dependencies from dpkg-shlibdeps"
dpkg-deb -x "$deb" "$scratch/root"
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  "$scratch/root/usr/bin/jigsaw" --frames 3 --data "$scratch/data" --server http://127.0.0.1:9/ > "$scratch/run.log" 2>&1 \
  || fail "the unpacked game did not start: $(cat "$scratch/run.log")"
grep -q "first frame presented" "$scratch/run.log" || fail "the unpacked game showed no frame"
echo "[package] the unpacked game starts headless"
