#!/usr/bin/env bash
# Launch to first presented frame: the game started straight into the 108-piece puzzle with a
# cached 1920x1080 picture (--scene GameScene --frames 1), against bare_sdl (a bare SDL2
# program opening the same 1280x720 window with the renderer chosen the same way and presenting
# one frame), both in a real window under Xvfb, in one run: one warm-up run of each, then ROUNDS
# rounds in which the two take turns. Time from launching the process to its "first frame
# presented" line; per program the median with min-max, and the median of the rounds' ratios.
# In the same rounds each program also runs once more for its CPU time: user + system of the
# whole process (every thread) from launch to exit after that one frame, as the shell counts
# its waited-for children.
#
#   bash bench/cold_start.sh [PICTURE]     (ROUNDS=7 by default)
#
# The game keeps the puzzle's picture fitted to the board for its next start; every launch but
# the warm-up's reads it back. FIRST_START=1 removes it before every launch of the game, so that
# each one decodes and fits the photo, as the first start into a newly chosen puzzle does.
#
# PICTURE is any photo; it is scaled to exactly 1920x1080. Without one a picture is generated
# with ImageMagick. Sound goes to OpenAL Soft's null output unless ALSOFT_DRIVERS says otherwise
# (build machines have no sound). Measures the release build as it is (cmake --build --preset
# release builds it; this script builds nothing). BUILD=DIR measures another build folder.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
game=$build/jigsaw
bare=$build/bench/bare_sdl
rounds=${ROUNDS:-${RUNS:-7}}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# The X server xvfb-run starts, whatever the calling shell had chosen (say, dummy for the other benchmarks).
export SDL_VIDEODRIVER=x11

# shellcheck source=bench/stats.sh
source "$here/stats.sh"

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'cold_start: %s\n' "$*" >&2
    exit 1
}

# --- the measuring half (runs inside Xvfb) ---

micros_now() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# Before a launch of the game: with FIRST_START set, no fitted picture kept from the last start.
forget_fitted_picture() { if [[ -n ${FIRST_START:-} ]]; then rm -f "$1/fitted-picture.rgba"; fi; }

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

# Runs "$@" to its end and prints its CPU time (user + system of every thread) in ms.
cpu_of_run() {
    local before after line counts
    counts=$(mktemp)
    times >"$counts"
    { read -r line && read -r before; } <"$counts"
    "$@" >/dev/null 2>&1 || { rm -f "$counts"; return 1; }
    times >"$counts"
    { read -r line && read -r after; } <"$counts"
    rm -f "$counts"
    awk -v b="$before" -v a="$after" '
        function ms(pair, parts, n, i, t, total) {
            n = split(pair, parts, " ")
            for (i = 1; i <= n; i++) { t = parts[i]; sub(/s$/, "", t); split(t, mt, "m"); total += mt[1] * 60000 + mt[2] * 1000 }
            return total
        }
        BEGIN { printf "%.1f\n", ms(a) - ms(b) }'
}

measure() {
    local data=$1 i a b
    local game_launch=() game_self=() bare_launch=() bare_self=() ratios=()
    local game_cpu=() bare_cpu=() cpu_ratios=()
    say "display $DISPLAY; one warm-up run of each, then $rounds rounds, the two taking turns${FIRST_START:+ (every start a first one)}"
    time_to_first_frame "$game" --scene GameScene --frames 1 --data "$data" >/dev/null || fail "the game showed no first frame"
    time_to_first_frame "$bare" >/dev/null || fail "bare_sdl showed no first frame"
    for ((i = 1; i <= rounds; i++)); do
        forget_fitted_picture "$data"
        read -r a b < <(time_to_first_frame "$game" --scene GameScene --frames 1 --data "$data") ||
            fail "the game showed no first frame"
        game_launch+=("$a")
        game_self+=("$b")
        read -r a b < <(time_to_first_frame "$bare") || fail "bare_sdl showed no first frame"
        bare_launch+=("$a")
        bare_self+=("$b")
        ratios+=("$(awk -v g="${game_launch[-1]}" -v b="${bare_launch[-1]}" 'BEGIN { printf "%.3f", g / b }')")
        forget_fitted_picture "$data"
        game_cpu+=("$(cpu_of_run "$game" --scene GameScene --frames 1 --data "$data")") || fail "the game failed"
        bare_cpu+=("$(cpu_of_run "$bare")") || fail "bare_sdl failed"
        cpu_ratios+=("$(awk -v g="${game_cpu[-1]}" -v b="${bare_cpu[-1]}" 'BEGIN { printf "%.3f", g / b }')")
        printf '    round %d: game %7.1f ms (reports %7.1f)   bare SDL %7.1f ms (reports %7.1f)   %.2f x;   CPU %6.1f / %6.1f ms  %.2f x\n' \
            "$i" "${game_launch[-1]}" "${game_self[-1]}" "${bare_launch[-1]}" "${bare_self[-1]}" "${ratios[-1]}" \
            "${game_cpu[-1]}" "${bare_cpu[-1]}" "${cpu_ratios[-1]}"
    done
    local ratio
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    echo
    echo "Launch to first presented frame, median (min-max) of $rounds rounds:"
    printf '  game, 108 pieces, 1920x1080 picture   %s ms   (its own count from main: %s ms)\n' \
        "$(printf '%s\n' "${game_launch[@]}" | spread 1)" "$(printf '%s\n' "${game_self[@]}" | spread 1)"
    printf '  bare SDL window, one frame             %s ms   (its own count from main: %s ms)\n' \
        "$(printf '%s\n' "${bare_launch[@]}" | spread 1)" "$(printf '%s\n' "${bare_self[@]}" | spread 1)"
    printf '  game / bare SDL, same round            %s x   (goal <= 1.3): %s\n' \
        "$(printf '%s\n' "${ratios[@]}" | spread 2)" "$(awk -v r="$ratio" 'BEGIN { print r <= 1.3 ? "met" : "MISSED" }')"
    local cpu_ratio
    cpu_ratio=$(printf '%s\n' "${cpu_ratios[@]}" | median)
    echo
    echo "CPU time of the whole process, launch to exit after one frame (every thread), median (min-max):"
    printf '  game, 108 pieces, --frames 1           %s ms\n' "$(printf '%s\n' "${game_cpu[@]}" | spread 1)"
    printf '  bare SDL window, one frame             %s ms\n' "$(printf '%s\n' "${bare_cpu[@]}" | spread 1)"
    printf '  game / bare SDL, same round            %s x   (goal <= 1.5): %s\n' \
        "$(printf '%s\n' "${cpu_ratios[@]}" | spread 2)" "$(awk -v r="$cpu_ratio" 'BEGIN { print r <= 1.5 ? "met" : "MISSED" }')"
}

if [[ ${1:-} == --measure-in-xvfb ]]; then
    measure "$2"
    exit 0
fi

# --- the preparing half ---

for tool in xvfb-run stdbuf awk convert; do
    command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install xvfb coreutils gawk imagemagick)"
done
[[ -x $game && -x $bare ]] || fail "no $game or $bare: build the release preset first (cmake --build --preset release)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/picture.jpg
if [[ -n ${1:-} ]]; then
    [[ -f $1 ]] || fail "no picture at $1"
    say "scaling $1 to 1920x1080"
    convert "$1" -resize '1920x1080!' -quality 90 "$picture"
else
    say "making a 1920x1080 picture with ImageMagick (pass a photo to use that instead)"
    convert -size 1920x1080 -seed 7 plasma:fractal -blur 0x2 -quality 90 "$picture"
fi
say "caching the picture for a 108-piece puzzle in a fresh data folder"
"$game" --put-picture "$picture" --pieces 108 --data "$work/data" >/dev/null

say "starting Xvfb (1280x720x24); sound: ALSOFT_DRIVERS=$ALSOFT_DRIVERS"
xvfb-run -a -s "-screen 0 1280x720x24" bash "${BASH_SOURCE[0]}" --measure-in-xvfb "$work/data"
