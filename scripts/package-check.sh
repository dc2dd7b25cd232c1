#!/usr/bin/env bash
# Unpacks the Debian packages of a preset (made by package.sh) into a scratch
# root with dpkg-deb -x, as dpkg would lay them out, checks that their library
# dependencies were filled in, starts the unpacked game headless from another
# folder, and checks that the server's unit and configuration name files the
# package holds, then starts the unpacked server on a free loopback port and asks
# it for a feed. The game's first run, offline, must fill every category with the
# starter pictures. Usage: package-check.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
packages="build/$preset/packages"
scratch="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "[package] FAIL: $*" >&2; exit 1; }

unpack() {  # package file
  local depends
  depends="$(dpkg-deb --field "$1" Depends)"
  echo "[package] $(basename "$1") depends on: $depends"
  grep -q "libc6" <<< "$depends" || fail "$(basename "$1") has no library dependencies from dpkg-shlibdeps"
  dpkg-deb -x "$1" "$scratch/unpacked"
}

unpacked="$scratch/unpacked"
# Data the same on every architecture, each in an `all` package with its own copyright file.
for data in jigsaw-trails-data jigsaw-trails-server-data; do
  deb="$(ls "$packages/${data}"_*.deb 2> /dev/null || true)"
  [ -n "$deb" ] || fail "no $data package"
  [ "$(dpkg-deb --field "$deb" Architecture)" = all ] || fail "$data is not an architecture-independent (all) package"
  dpkg-deb -x "$deb" "$unpacked"
done
game_deb="$(ls "$packages"/jigsaw-trails_*.deb)"
unpack "$game_deb"
grep -q "jigsaw-trails-data (= " <<< "$(dpkg-deb --field "$game_deb" Depends)" || fail "the game does not depend on its data"
# The game opens libcurl at run time, out of dpkg-shlibdeps' sight: the package names it itself.
grep -q "libcurl4" <<< "$(dpkg-deb --field "$game_deb" Depends)" || fail "the game's package does not depend on libcurl4"
mkdir -p "$scratch/cwd"
(cd "$scratch/cwd" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  "$unpacked/usr/bin/jigsaw" --frames 3 --data "$scratch/data" --server http://127.0.0.1:9/ > "$scratch/game.log" 2>&1) \
  || fail "the unpacked game did not start: $(cat "$scratch/game.log")"
grep -q "first frame presented" "$scratch/game.log" || fail "the unpacked game showed no frame"
echo "[package] the unpacked game starts headless"
# Its first run, with no server to reach, filled every category from the starter pictures.
grep -q "Starter pictures seeded 5 categories" "$scratch/game.log" || fail "the first run seeded no starter pictures: $(cat "$scratch/game.log")"
for cat in 1 2 3 4 5; do
  [ -s "$scratch/data/feed$cat.json" ] || fail "the first run left category $cat without a feed"
done
pictures="$(find "$scratch/data" -maxdepth 1 -name '*.jpg' | wc -l)"
[ "$pictures" -ge 15 ] || fail "the first run cached $pictures starter pictures, not 15"
echo "[package] the first run offline has a full grid in every category ($pictures pictures)"

server_deb="$(ls "$packages"/jigsaw-trails-server_*.deb 2> /dev/null || true)"
[ -n "$server_deb" ] || { echo "[package] no server package"; exit 0; }
unpack "$server_deb"
unit="$unpacked/usr/lib/systemd/system/jigsaw-content-server.service"
[ -f "$unit" ] || fail "the server package has no systemd unit"
exec_start="$(sed -n 's/^ExecStart=//p' "$unit")"
program="${exec_start%% *}"
config="$(sed -n 's/.*--config \([^ ]*\).*/\1/p' <<< "$exec_start")"
[ -x "$unpacked$program" ] || fail "the unit starts $program, which the package does not hold"
[ -f "$unpacked$config" ] || fail "the unit reads $config, which the package does not hold"
content="$(sed -n 's/^content = "\(.*\)"$/\1/p' "$unpacked$config")"
[ -d "$unpacked$content" ] || fail "the configuration serves $content, which the packages do not hold"
for package in jigsaw-trails jigsaw-trails-data jigsaw-trails-server jigsaw-trails-server-data; do
  head -1 "$unpacked/usr/share/doc/$package/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "$package has no machine-readable copyright file"
done

"$unpacked$program" --content "$unpacked$content" --host 127.0.0.1 --port 0 > "$scratch/server.log" 2>&1 &
server_pid=$!
address=""
for _ in $(seq 1 50); do
  address="$(grep -o 'on 127\.0\.0\.1:[0-9]*' "$scratch/server.log" | head -1 | cut -c4- || true)"
  [ -n "$address" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the unpacked server did not start: $(cat "$scratch/server.log")"
  sleep 0.1
done
[ -n "$address" ] || fail "the unpacked server named no address: $(cat "$scratch/server.log")"
curl -fsS --max-time 5 "http://$address/feed.php?cat=1" | grep -q '"items"' || fail "the unpacked server answered no feed"
echo "[package] the unpacked server's unit and configuration agree with its files, and it serves a feed"
