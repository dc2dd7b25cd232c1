#!/usr/bin/env bash
# Installs the build into a scratch root as a packager would
# (DESTDIR=... cmake --install BUILD --prefix /usr), checks that every data file
# is credited, moves the tree elsewhere as a whole and starts the game headless
# from another folder; then takes its data folder away and expects a clear failure.
# Usage: installed_tree_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/staging" cmake --install "$build" --prefix /usr > "$scratch/install.log" || fail "install failed: $(cat "$scratch/install.log")"
usr="$scratch/staging/usr"
for f in bin/jigsaw share/jigsaw/Scenes/MainScene.json share/jigsaw/Scenes/GameScene.json share/jigsaw/Prefabs/Thumb.json \
         share/jigsaw/Fonts/Roboto-Regular.ttf share/jigsaw/Sounds/music.ogg share/jigsaw/Art/background.jpg \
         share/jigsaw/CREDITS.md share/applications/com.pebblepine.jigsawtrails.desktop \
         share/metainfo/com.pebblepine.jigsawtrails.metainfo.xml share/man/man6/jigsaw.6.gz \
         share/icons/hicolor/scalable/apps/com.pebblepine.jigsawtrails.svg share/doc/jigsaw-trails/copyright; do
  [ -e "$usr/$f" ] || fail "the installed tree has no $f"
done
ls "$usr"/share/jigsaw/Prefabs/Puzzle12.* "$usr"/share/jigsaw/Prefabs/Puzzle48.* "$usr"/share/jigsaw/Prefabs/Puzzle108.* > /dev/null \
  || fail "the board templates are not installed"

bash "$source/tests/packaging/credits_check.sh" "$usr/share/jigsaw"

# The whole tree somewhere else; the game started from a third folder.
mkdir -p "$scratch/elsewhere" "$scratch/cwd"
mv "$usr" "$scratch/elsewhere/jigsaw-trails"
game="$scratch/elsewhere/jigsaw-trails/bin/jigsaw"
cd "$scratch/cwd"
for scene in MainScene GameScene; do
  "$game" --scene "$scene" --frames 3 --data "$scratch/data" --server http://127.0.0.1:9/ > "$scratch/run.log" 2>&1 \
    || fail "the moved game did not run $scene: $(cat "$scratch/run.log")"
  grep -q "first frame presented" "$scratch/run.log" || fail "no frame shown in $scene: $(cat "$scratch/run.log")"
  # The window icon comes from the installed hicolor icons beside the data folder.
  if grep -q "window icon" "$scratch/run.log"; then fail "no window icon: $(cat "$scratch/run.log")"; fi
done

# Without its data folder it says what is missing and fails; so the run above read the moved tree.
mv "$scratch/elsewhere/jigsaw-trails/share/jigsaw" "$scratch/hidden"
if "$game" --frames 3 --data "$scratch/data" > "$scratch/run.log" 2>&1; then
  fail "the game ran without its data folder"
fi
grep -q "No resource folder found" "$scratch/run.log" || fail "no clear message without the data folder: $(cat "$scratch/run.log")"
# --resources names the folder explicitly.
"$game" --resources "$scratch/hidden" --frames 3 --data "$scratch/data" > "$scratch/run.log" 2>&1 \
  || fail "--resources did not find the data: $(cat "$scratch/run.log")"
echo "installed tree: complete, credited, runs when moved"
