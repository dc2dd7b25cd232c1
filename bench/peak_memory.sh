#!/usr/bin/env bash
# Peak resident memory (VmHWM from /proc/PID/status) of the game in a real 1280x720 window under
# Xvfb: the 108-piece puzzle with a cached 1920x1080 picture, and the menu showing 8 thumbnails
# from a content server on loopback; with the default renderer, and with SDL's software renderer
# drawing into a window surface that is no GL framebuffer (SDL_RENDER_DRIVER=software,
# SDL_FRAMEBUFFER_ACCELERATION=0). The yardsticks, in the same run: bare_sdl, a bare SDL window
# presenting one frame, and one_quad, a plain SDL2 program drawing one full-screen 1920x1080
# textured quad for 200 frames (what drawing any picture costs the renderer), with each
# renderer. ROUNDS rounds taking turns; medians with min-max.
#
#   bash bench/peak_memory.sh            (ROUNDS=3, SETTLE=6 s: time the game gets before it is read)
#
# Measures the release build as it is (cmake --build --preset release builds it; this script
# builds nothing). BUILD=DIR measures another build folder. Needs xvfb-run and ImageMagick.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
rounds=${ROUNDS:-3}
settle=${SETTLE:-6}
game=$build/jigsaw
server=$build/server/jigsaw-content-server
bare=$build/bench/bare_sdl
quad=$build/bench/one_quad
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export SDL_VIDEODRIVER=x11

fail() {
    printf 'peak_memory: %s\n' "$*" >&2
    exit 1
}

# shellcheck source=bench/stats.sh
source "$here/stats.sh"
# shellcheck source=bench/menu_content.sh
source "$here/menu_content.sh"

# Runs "$@" for SETTLE s (or until it ends by itself) and prints its VmHWM in MiB, read just before the end.
peak_mib() {
    local pid hwm="" t t_hwm
    "$@" >/dev/null 2>&1 &
    pid=$!
    # Read often, from the start: the first frames are where a program's peak is.
    for ((t = 0; t < settle * 50; t++)); do
        t_hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || break
        [[ -n $t_hwm ]] && hwm=$t_hwm
        sleep 0.02
    done
    kill "$pid" 2>/dev/null || true
    # one_quad does not stop on SIGTERM; the game gets 2 s to save and go.
    for ((t = 0; t < 100; t++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n $hwm ]] || fail "no reading of $1"
    awk -v kb="$hwm" 'BEGIN { printf "%.1f\n", kb / 1024 }'
}

# env runs the program itself, so $! is the program and not a shell around it.
software=(env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)

measure() {
    local work=$1 port=$2 i
    local -a puzzle=() menu=() bare_gl=() quad_gl=() puzzle_sw=() menu_sw=() bare_sw=() quad_sw=()
    echo "display $DISPLAY, 1280x720; each run read after ${settle} s"
    for ((i = 1; i <= rounds; i++)); do
        rm -rf "$work/menu-data" "$work/menu-data-sw"
        puzzle+=("$(peak_mib "$game" --scene GameScene --data "$work/puzzle-data")")
        menu+=("$(peak_mib "$game" --server "http://127.0.0.1:$port" --data "$work/menu-data")")
        bare_gl+=("$(peak_mib "$bare" "$settle")")
        quad_gl+=("$(peak_mib "$quad" 200)")
        puzzle_sw+=("$(peak_mib "${software[@]}" "$game" --scene GameScene --data "$work/puzzle-data")")
        menu_sw+=("$(peak_mib "${software[@]}" "$game" --server "http://127.0.0.1:$port" --data "$work/menu-data-sw")")
        bare_sw+=("$(peak_mib "${software[@]}" "$bare" "$settle")")
        quad_sw+=("$(peak_mib "${software[@]}" "$quad" 200)")
        printf '   round %d: default renderer: puzzle %s, menu %s, bare SDL %s, one quad %s MiB;   software: puzzle %s, menu %s, bare SDL %s, one quad %s MiB\n' \
            "$i" "${puzzle[-1]}" "${menu[-1]}" "${bare_gl[-1]}" "${quad_gl[-1]}" "${puzzle_sw[-1]}" "${menu_sw[-1]}" "${bare_sw[-1]}" "${quad_sw[-1]}"
    done
    echo
    echo "Peak resident memory, MiB, median (min-max) of $rounds:"
    local m
    m=$(printf '%s\n' "${puzzle[@]}" | median)
    printf '   puzzle, 108 pieces, default renderer      %s   (goal < 120 MB = 114.4 MiB, aim <= 100 MiB): %s\n' \
        "$(printf '%s\n' "${puzzle[@]}" | spread 1)" "$(awk -v v="$m" 'BEGIN { print v * 1048576 < 120e6 ? "met" : "MISSED" }')"
    printf '   menu, 8 thumbnails, default renderer      %s\n' "$(printf '%s\n' "${menu[@]}" | spread 1)"
    printf '   bare SDL window, default renderer         %s\n' "$(printf '%s\n' "${bare_gl[@]}" | spread 1)"
    printf '   one textured quad, default renderer       %s\n' "$(printf '%s\n' "${quad_gl[@]}" | spread 1)"
    m=$(printf '%s\n' "${puzzle_sw[@]}" | median)
    printf '   puzzle, 108 pieces, software renderer     %s   (goal <= 60 MiB): %s\n' \
        "$(printf '%s\n' "${puzzle_sw[@]}" | spread 1)" "$(awk -v v="$m" 'BEGIN { print v <= 60 ? "met" : "MISSED" }')"
    printf '   menu, 8 thumbnails, software renderer     %s\n' "$(printf '%s\n' "${menu_sw[@]}" | spread 1)"
    printf '   bare SDL window, software renderer        %s\n' "$(printf '%s\n' "${bare_sw[@]}" | spread 1)"
    printf '   one textured quad, software renderer      %s\n' "$(printf '%s\n' "${quad_sw[@]}" | spread 1)"
    echo
    echo "Ratios of the same rounds, median (min-max) of $rounds:"
    local -a puzzle_quad=() menu_puzzle=() puzzle_quad_sw=() menu_puzzle_sw=()
    for ((i = 0; i < rounds; i++)); do
        puzzle_quad+=("$(awk -v a="${puzzle[i]}" -v b="${quad_gl[i]}" 'BEGIN { printf "%.3f", a / b }')")
        menu_puzzle+=("$(awk -v a="${menu[i]}" -v b="${puzzle[i]}" 'BEGIN { printf "%.3f", a / b }')")
        puzzle_quad_sw+=("$(awk -v a="${puzzle_sw[i]}" -v b="${quad_sw[i]}" 'BEGIN { printf "%.3f", a / b }')")
        menu_puzzle_sw+=("$(awk -v a="${menu_sw[i]}" -v b="${puzzle_sw[i]}" 'BEGIN { printf "%.3f", a / b }')")
    done
    m=$(printf '%s\n' "${puzzle_quad[@]}" | median)
    printf '   puzzle / one textured quad, default renderer   %s x   (goal <= 1.10): %s\n' \
        "$(printf '%s\n' "${puzzle_quad[@]}" | spread 2)" "$(awk -v v="$m" 'BEGIN { print v <= 1.10 ? "met" : "MISSED" }')"
    m=$(printf '%s\n' "${menu_puzzle[@]}" | median)
    printf '   menu / puzzle, default renderer                %s x   (goal <= 1.00): %s\n' \
        "$(printf '%s\n' "${menu_puzzle[@]}" | spread 2)" "$(awk -v v="$m" 'BEGIN { print v <= 1.0 ? "met" : "MISSED" }')"
    printf '   puzzle / one textured quad, software renderer  %s x\n' "$(printf '%s\n' "${puzzle_quad_sw[@]}" | spread 2)"
    printf '   menu / puzzle, software renderer               %s x\n' "$(printf '%s\n' "${menu_puzzle_sw[@]}" | spread 2)"
}

if [[ ${1:-} == --in-xvfb ]]; then
    measure "$2" "$3"
    exit 0
fi

[[ -x $game && -x $server && -x $bare && -x $quad ]] || fail "no $game, $server, $bare or $quad: build the release preset first (cmake --build --preset release)"

run_in_xvfb_with_menu_content "${BASH_SOURCE[0]}"
