#!/usr/bin/env bash
# Cold start of the game straight into the puzzle (--scene GameScene) against
# a bare SDL program that only opens a window and presents one frame, both
# under Xvfb at 1280x720, and the game's peak resident memory, with the
# release build and the 108-piece puzzle showing a 1920x1080 picture.
#
#   bash bench/cold_start.sh [PICTURE]     (RUNS=5 by default)
#
# PICTURE is any photo; it is scaled to exactly 1920x1080. Without one a
# picture is generated with ImageMagick. Sound goes to OpenAL Soft's null
# output unless ALSOFT_DRIVERS says otherwise (build machines have no sound).
# Builds nothing: build the release preset first.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$repo/build/release
game=$build/jigsaw
bare=$build/bench/bare_sdl
runs=${RUNS:-5}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# The X server xvfb-run starts, whatever the calling shell had chosen (say, dummy for the other benchmarks).
export SDL_VIDEODRIVER=x11

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'cold_start: %s\n' "$*" >&2
    exit 1
}

# --- helpers for the measuring half (runs inside Xvfb) ---

micros_now() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# Runs "$@" and prints "<ms from launch to the first-frame line> <ms the program reported itself>".
# stdout is line-buffered through stdbuf so the line arrives when it is printed, not at exit.
time_to_first_frame() {
    local start end="" line self=""
    start=$(micros_now)
    while IFS= read -r line; do
        if [[ -z $end && $line == "first frame presented after "* ]]; then
            end=$(micros_now)
            self=${line#first frame presented after }
            self=${self% ms}
        fi
    done < <(stdbuf -oL "$@" 2>/dev/null)
    [[ -n $end ]] || return 1
    awk -v d="$((end - start))" -v s="$self" 'BEGIN { printf "%.1f %s\n", d / 1000, s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
    local data=$1 i game_line bare_line
    local game_launch=() game_self=() bare_launch=() bare_self=()
    say "display $DISPLAY; one warm-up run of each, then $runs runs of each, taking turns"
    time_to_first_frame "$game" --scene GameScene --frames 1 --data "$data" >/dev/null || fail "the game showed no first frame"
    time_to_first_frame "$bare" >/dev/null || fail "bare_sdl showed no first frame"
    for ((i = 1; i <= runs; i++)); do
        game_line=$(time_to_first_frame "$game" --scene GameScene --frames 1 --data "$data") || fail "the game showed no first frame"
        bare_line=$(time_to_first_frame "$bare") || fail "bare_sdl showed no first frame"
        read -r a b <<<"$game_line"
        game_launch+=("$a")
        game_self+=("$b")
        read -r a b <<<"$bare_line"
        bare_launch+=("$a")
        bare_self+=("$b")
        printf '    run %d: game %7.1f ms (reports %7.1f)   bare SDL %7.1f ms (reports %7.1f)\n' \
            "$i" "${game_launch[-1]}" "${game_self[-1]}" "${bare_launch[-1]}" "${bare_self[-1]}"
    done
    local gl gs bl bs
    gl=$(printf '%s\n' "${game_launch[@]}" | median)
    gs=$(printf '%s\n' "${game_self[@]}" | median)
    bl=$(printf '%s\n' "${bare_launch[@]}" | median)
    bs=$(printf '%s\n' "${bare_self[@]}" | median)
    echo
    echo "Cold start, process launch to first presented frame (median of $runs):"
    printf '  game, 108 pieces, 1920x1080 picture   %8.1f ms   (its own count: %.1f ms)\n' "$gl" "$gs"
    printf '  bare SDL window, one frame             %8.1f ms   (its own count: %.1f ms)\n' "$bl" "$bs"
    awk -v g="$gl" -v b="$bl" 'BEGIN { r = g / b; printf "  ratio game / bare SDL                  %8.2f x    (goal <= 1.5): %s\n", r, r <= 1.5 ? "met" : "MISSED" }'
    awk -v g="$gs" -v b="$bs" 'BEGIN { printf "  ratio of their own counts              %8.2f x\n", g / b }'

    echo
    say "peak memory: the game for 60 frames, and bare_sdl for reference, under $(basename "$gnu_time") -v"
    local game_kb bare_kb
    game_kb=$(peak_kb "$game" --scene GameScene --frames 60 --data "$data") || fail "the game failed under $gnu_time"
    bare_kb=$(peak_kb "$bare") || fail "bare_sdl failed under $gnu_time"
    awk -v kb="$game_kb" 'BEGIN { mb = kb * 1024 / 1e6; printf "  peak resident memory, game             %8.1f MB   (%.1f MiB; goal < 120 MB): %s\n", mb, kb / 1024, mb < 120 ? "met" : "MISSED" }'
    awk -v kb="$bare_kb" 'BEGIN { printf "  of which a bare SDL window takes        %8.1f MB   (%.1f MiB: SDL, the GL driver, the X client)\n", kb * 1024 / 1e6, kb / 1024 }'
}

# Peak resident set of "$@" in kilobytes, as GNU time reports it.
peak_kb() {
    local report kb
    report=$("$gnu_time" -v "$@" 2>&1 >/dev/null) || return 1
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' <<<"$report")
    [[ -n $kb ]] || return 1
    echo "$kb"
}

# --- the measuring half: called back by xvfb-run ---

if [[ ${1:-} == --measure-in-xvfb ]]; then
    gnu_time=$2
    measure "$3"
    exit 0
fi

# --- the preparing half ---

for tool in xvfb-run stdbuf awk; do
    command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install xvfb coreutils gawk)"
done
gnu_time=$(type -P time || true)
[[ -n $gnu_time ]] || fail "GNU time is needed (apt-get install time)"

# Measures the build as it is: building here would measure a tree other than the one asked about.
[[ -x $game && -x $bare ]] || fail "no $game or $bare: build the release preset first (cmake --build --preset release)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/picture.jpg
if [[ -n ${1:-} ]]; then
    [[ -f $1 ]] || fail "no picture at $1"
    command -v convert >/dev/null || fail "ImageMagick's convert is needed to scale the picture (apt-get install imagemagick)"
    say "scaling $1 to 1920x1080"
    convert "$1" -resize '1920x1080!' -quality 90 "$picture"
else
    command -v convert >/dev/null || fail "ImageMagick's convert is needed to make a picture (apt-get install imagemagick)"
    say "making a 1920x1080 picture with ImageMagick (pass a photo to use that instead)"
    convert -size 1920x1080 -seed 7 plasma:fractal -blur 0x2 -quality 90 "$picture"
fi
say "caching the picture for a 108-piece puzzle in a fresh data folder"
"$game" --put-picture "$picture" --pieces 108 --data "$work/data"

say "starting Xvfb (1280x720x24); sound: ALSOFT_DRIVERS=$ALSOFT_DRIVERS"
xvfb-run -a -s "-screen 0 1280x720x24" bash "${BASH_SOURCE[0]}" --measure-in-xvfb "$gnu_time" "$work/data"
