#!/usr/bin/env bash
# CPU of the game left alone for 10 s, in the menu (8 pictures from a content server on
# loopback, their thumbnails shown) and in a 108-piece puzzle with a 1920x1080 picture, in a real
# 1280x720 window under Xvfb: user + system time of the whole process (every thread) from
# /proc/PID/stat, over the 10 s that follow a settling time. Also the process's peak resident
# memory (VmHWM from /proc/PID/status) at the end. ROUNDS rounds, menu and puzzle taking turns;
# medians with min-max.
#
#   bash bench/idle_cpu.sh            (ROUNDS=3, SETTLE=6 s, IDLE=10 s)
#
# Measures the release build as it is (cmake --build --preset release builds it; this script
# builds nothing). BUILD=DIR measures another build folder; SERVER=PROGRAM serves the menu
# from another content server (an older build's has another name). Needs xvfb-run and ImageMagick.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
rounds=${ROUNDS:-3}
settle=${SETTLE:-6}
idle=${IDLE:-10}
game=$build/jigsaw
server=${SERVER:-$build/server/jigsaw-content-server}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export SDL_VIDEODRIVER=x11

# shellcheck source=bench/stats.sh
source "$here/stats.sh"
# shellcheck source=bench/menu_content.sh
source "$here/menu_content.sh"

fail() {
    printf 'idle_cpu: %s\n' "$*" >&2
    exit 1
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts the game with "$@", lets it settle, and prints "<CPU % of one core over IDLE s> <VmHWM MiB>".
idle_run() {
    local pid t0 t1 hwm
    "$game" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    kill -0 "$pid" 2>/dev/null || fail "the game ended early ($*)"
    t0=$(cpu_ticks "$pid")
    sleep "$idle"
    t1=$(cpu_ticks "$pid")
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" -v s="$idle" -v kb="$hwm" \
        'BEGIN { printf "%.2f %.1f\n", (b - a) * 100 / (hz * s), kb / 1024 }'
}

measure() {
    local work=$1 port=$2 i menu_cpu=() menu_mem=() puzzle_cpu=() puzzle_mem=() cpu mem
    echo "display $DISPLAY, 1280x720; ${settle} s to settle, then ${idle} s left alone"
    for ((i = 1; i <= rounds; i++)); do
        rm -rf "$work/menu-data"
        read -r cpu mem < <(idle_run --server "http://127.0.0.1:$port" --data "$work/menu-data")
        menu_cpu+=("$cpu")
        menu_mem+=("$mem")
        read -r cpu mem < <(idle_run --scene GameScene --data "$work/puzzle-data")
        puzzle_cpu+=("$cpu")
        puzzle_mem+=("$mem")
        printf '   round %d: menu %6.2f %% CPU, %6.1f MiB peak   puzzle %6.2f %% CPU, %6.1f MiB peak\n' "$i" \
            "${menu_cpu[-1]}" "${menu_mem[-1]}" "${puzzle_cpu[-1]}" "${puzzle_mem[-1]}"
    done
    local m
    echo
    m=$(printf '%s\n' "${menu_cpu[@]}" | median)
    printf '   menu, 8 thumbnails        CPU %s %% of a core (goal <= 2): %s   peak memory %s MiB\n' \
        "$(printf '%s\n' "${menu_cpu[@]}" | spread 1)" "$(awk -v v="$m" 'BEGIN { print v <= 2 ? "met" : "MISSED" }')" \
        "$(printf '%s\n' "${menu_mem[@]}" | spread 1)"
    m=$(printf '%s\n' "${puzzle_cpu[@]}" | median)
    printf '   puzzle, 108 pieces        CPU %s %% of a core (goal <= 2): %s   peak memory %s MiB\n' \
        "$(printf '%s\n' "${puzzle_cpu[@]}" | spread 1)" "$(awk -v v="$m" 'BEGIN { print v <= 2 ? "met" : "MISSED" }')" \
        "$(printf '%s\n' "${puzzle_mem[@]}" | spread 1)"
}

if [[ ${1:-} == --in-xvfb ]]; then
    measure "$2" "$3"
    exit 0
fi

[[ -x $game && -x $server ]] || fail "no $game or $server: build the release preset first (cmake --build --preset release)"

run_in_xvfb_with_menu_content "${BASH_SOURCE[0]}"
