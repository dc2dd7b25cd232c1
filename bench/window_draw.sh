#!/usr/bin/env bash
# A frame of the game while a piece is dragged over the board and the tray scrolls
# (window_frame) against a plain SDL2 loop that draws one full-screen textured quad per frame
# with SDL_RenderCopy and presents (one_quad): both in a real 1280x720 window under Xvfb, vsync
# off, with SDL's default renderer and with its software renderer. In each of ROUNDS rounds the
# two programs run one after the other; each prints the median of its frames. The summary gives
# the median of the rounds with their min-max, and the ratio game / quad.
#
#   bash bench/window_draw.sh          (ROUNDS=5, FRAMES=300 timed frames per run)
#
# Measures the release build as it is (cmake --build --preset release builds it; this script
# builds nothing). BUILD=DIR measures another build folder.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
rounds=${ROUNDS:-5}
frames=${FRAMES:-300}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export SDL_VIDEODRIVER=x11 SDL_RENDER_VSYNC=0

# shellcheck source=bench/stats.sh
source "$here/stats.sh"

fail() {
    printf 'window_draw: %s\n' "$*" >&2
    exit 1
}

# Runs a program; prints its median frame time, its CPU time per frame and its renderer's name.
frame_ms() {
    local line
    line=$("$@" "$frames" 2>/dev/null | grep '^frame_ms ') || return 1
    awk '{ print $2, $7, $6 }' <<<"$line"
}

measure_renderer() {
    local label=$1 i game quad game_cpu quad_cpu name=""
    local game_ms=() quad_ms=() ratios=() game_cpus=() quad_cpus=() cpu_ratios=()
    echo
    echo "== $label renderer, $rounds rounds of $frames frames each"
    for ((i = 1; i <= rounds; i++)); do
        read -r quad quad_cpu name < <(frame_ms "$build/bench/one_quad") || fail "one_quad failed"
        read -r game game_cpu name < <(frame_ms "$build/bench/window_frame") || fail "window_frame failed"
        quad_ms+=("$quad")
        game_ms+=("$game")
        quad_cpus+=("$quad_cpu")
        game_cpus+=("$game_cpu")
        ratios+=("$(awk -v g="$game" -v q="$quad" 'BEGIN { print g / q }')")
        cpu_ratios+=("$(awk -v g="$game_cpu" -v q="$quad_cpu" 'BEGIN { print g / q }')")
        printf '   round %d (%s): game %6.2f ms (CPU %6.2f)   one quad %6.2f ms (CPU %6.2f)   ratio %5.2f (CPU %5.2f)\n' \
            "$i" "$name" "$game" "$game_cpu" "$quad" "$quad_cpu" "${ratios[-1]}" "${cpu_ratios[-1]}"
    done
    printf '   game frame, drag + scroll   %s ms   CPU of the process %s ms\n' \
        "$(printf '%s\n' "${game_ms[@]}" | spread 2)" "$(printf '%s\n' "${game_cpus[@]}" | spread 2)"
    printf '   one-quad frame              %s ms   CPU of the process %s ms\n' \
        "$(printf '%s\n' "${quad_ms[@]}" | spread 2)" "$(printf '%s\n' "${quad_cpus[@]}" | spread 2)"
    local ratio
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    printf '   ratio game / quad           %s x   (goal <= 1.3): %s;   in CPU time %s x\n' \
        "$(printf '%s\n' "${ratios[@]}" | spread 2)" "$(awk -v r="$ratio" 'BEGIN { print r <= 1.3 ? "met" : "MISSED" }')" \
        "$(printf '%s\n' "${cpu_ratios[@]}" | spread 2)"
}

if [[ ${1:-} == --in-xvfb ]]; then
    echo "display $DISPLAY, 1280x720, vsync off, medians of each run's frames"
    (unset SDL_RENDER_DRIVER; measure_renderer default)
    SDL_RENDER_DRIVER=software measure_renderer software
    exit 0
fi

command -v xvfb-run >/dev/null || fail "xvfb-run is needed (apt-get install xvfb)"
for program in window_frame one_quad; do
    [[ -x $build/bench/$program ]] || fail "no $build/bench/$program: build the release preset first (cmake --build --preset release)"
done
xvfb-run -a -s "-screen 0 1280x720x24" bash "${BASH_SOURCE[0]}" --in-xvfb
