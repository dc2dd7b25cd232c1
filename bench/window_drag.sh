#!/usr/bin/env bash
# A drag frame as a player's pointer makes it: the real game (the jigsaw binary, its own loop,
# a 108-piece puzzle with a 1920x1080 picture) in a real 1280x720 window under Xvfb, a tray
# piece pressed and held with the X server's test extension (xdotool), then a stream of real
# pointer motion round an ellipse over the board, one event every millisecond or so (a fast
# mouse). The yardstick is one_quad (one full-screen textured quad per frame, drawn as fast as
# it goes) receiving the same stream; and beside it one_quad paced as the game paces itself
# (no frame sooner than 15 ms after the last began, asleep in between), since a frame drawn
# after a rest costs the driver more than one drawn straight after another. Vsync is off for
# all three (SDL_RENDER_VSYNC=0).
#
# Each program runs with present_clock.so preloaded, which stamps every present with the wall
# clock, the process's CPU time and the time spent blocked waiting for events. A frame's busy
# time is the wall time from one present to the next less the time waited in between: the
# game waits for its next frame between them (it draws at most once a display refresh, however
# many events come), the fast yardstick never waits. Per run: the median busy time of the frames in
# the stream (its first half second left out), the process's CPU time per frame (every thread),
# frames a second, motion events taken per frame and the pixels the game gave the rasteriser to
# fill per frame. ROUNDS rounds, the three taking turns; the summary gives the medians of the
# rounds with min-max and the ratios game / quad, same round.
#
#   bash bench/window_drag.sh          (ROUNDS=5, SECONDS_OF_MOTION=6, CORES=LIST to pin them)
#
# Needs xvfb-run, xdotool and ImageMagick; measures the release build as it is (cmake --build
# --preset release builds it; this script builds nothing). BUILD=DIR measures another build.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
rounds=${ROUNDS:-5}
motion_seconds=${SECONDS_OF_MOTION:-6}
game=$build/jigsaw
quad=$build/bench/one_quad
clock=$build/bench/present_clock.so
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export SDL_VIDEODRIVER=x11 SDL_RENDER_VSYNC=0
# CORES=LIST pins each program to the same cores (taskset -c LIST); the rasteriser then starts
# as many threads as it is given cores.
pin=()
[[ -n ${CORES:-} ]] && pin=(taskset -c "$CORES")

# shellcheck source=bench/stats.sh
source "$here/stats.sh"

say() { printf '==> %s\n' "$*"; }
fail() {
    printf 'window_drag: %s\n' "$*" >&2
    exit 1
}

# The pointer's path: from the first tray piece onto the board, then round an ellipse over it,
# one motion a millisecond, a turn a second (xdotool's script: each command on its own line).
write_motion() {
    awk -v seconds="$motion_seconds" 'BEGIN {
        print "mousemove 1205 110"; print "sleep 0.3"; print "mousedown 1"; print "sleep 0.2"
        for (i = 0; i <= 20; i++) printf "mousemove %d %d\nsleep 0.01\n", 1205 - i * (1205 - 780) / 20, 110 + i * 250 / 20
        print "sleep 0.3"
        n = seconds * 1000
        for (i = 0; i < n; i++) {
            a = 6.2831853 * i / 1000
            printf "mousemove %d %d\nsleep 0.001\n", 560 + 220 * cos(a), 360 + 140 * sin(a)
        }
        print "sleep 0.2"; print "mouseup 1"
    }' >"$1"
}

# CPU clock ticks (user + system) and voluntary context switches of each of a process's
# threads, after a line with the wall clock: TID NAME TICKS SWITCHES.
thread_ticks() {
    local task
    now_ns
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
            "$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$task/stat")" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
    done 2>/dev/null
}

# The share of the process's CPU time in the stream that its main thread, the rasteriser's
# threads (llvmpipe-N) and the rest took, in per cent, and how often a second the main thread
# went to sleep and woke: MAIN RASTER OTHER MAIN_WAKEUPS.
thread_shares() {
    awk -v main="$1" 'FNR == 1 { t[FILENAME == ARGV[1]] = $1; next }
        FNR == NR { before[$1] = $3; switches[$1] = $4; next }
        { d = $3 - before[$1]; total += d
          if ($1 == main) { m += d; wakeups = $4 - switches[$1] } else if ($2 ~ /^llvmpipe/) r += d; else o += d }
        END { if (total <= 0) total = 1; seconds = (t[0] - t[1]) / 1e9; if (seconds <= 0) seconds = 1
              printf "%.0f %.0f %.0f %.0f\n", 100 * m / total, 100 * r / total, 100 * o / total, wakeups / seconds }' "$2" "$3"
}

now_ns() { local t=$EPOCHREALTIME; echo "${t/./}000"; }

# Runs one program with the clock preloaded while the motion plays; prints the stream's window
# (wall clock, ns) after the program has gone.
run_one() {
    local stamps=$1 motion=$2
    shift 2
    local pid start end
    PRESENT_CLOCK_FILE=$stamps LD_PRELOAD=$clock ${pin[@]+"${pin[@]}"} "$@" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
    sleep 2  # the puzzle set up and its first frames drawn
    xdotool mousemove 640 360 >/dev/null
    start=$(now_ns)
    (sleep 1.51 && thread_ticks "$pid" >"$stamps.threads0") &
    xdotool "$motion"
    end=$(now_ns)
    wait $!
    thread_ticks "$pid" >"$stamps.threads1"
    sleep 0.3
    kill -TERM "$pid"
    wait "$pid" || true
    [[ -s $stamps ]] || fail "no presents stamped by $1"
    # The stream proper: from the first ellipse motion (start + 0.3 + 0.2 + 0.21 + 0.3 s) on, with
    # half a second to settle, to its end.
    echo "$((start + 1510000000)) $((end - 400000000)) $(thread_shares "$pid" "$stamps.threads0" "$stamps.threads1")"
}

# From a stamp file and a window (wall clock, ns): the median busy ms of the frames, CPU ms per
# frame, frames a second, motion events taken per frame, the pixels given to fill per frame on
# the window, in screens (1280x720), and the copies and geometry calls per frame.
frame_figures() {
    local busy summary
    busy=$(awk -v from="$2" -v to="$3" '$1 >= from && $1 <= to {
            if (n++) printf "%.4f\n", (($1 - w) - ($2 - waited)) / 1e6
            w = $1; waited = $2 }' "$1" | median)
    summary=$(awk -v from="$2" -v to="$3" '$1 >= from && $1 <= to {
            if (n == 0) { w0 = $1; c0 = $3; m0 = $4 } else { pixels += $6; draws += $5 }
            w = $1; c = $3; m = $4; n++ }
        END { if (n < 3) exit 1; k = n - 1
              printf "%.3f %.1f %.2f %.2f %.1f", (c - c0) / 1e6 / k, k / ((w - w0) / 1e9), (m - m0) / k,
                  pixels / k / (1280 * 720), draws / k }' "$1") ||
        return 1
    echo "$busy $summary"
}

# The game's pacer at this display's refresh (0.9 of a 60 Hz frame), for the paced yardstick.
pace_ms=15

measure() {
    local data=$1 work=$2 i from to g q p gm gr go gw qm qr qo qw pm pr po pw
    local -a gb gc gf qb qc qf pb pc pf rb rc pbr pcr
    write_motion "$work/motion.xdo"
    say "display $DISPLAY, 1280x720, vsync off; $rounds rounds, the three taking turns, ${motion_seconds} s of motion each${CORES:+, on cores $CORES}"
    for ((i = 1; i <= rounds; i++)); do
        rm -rf "$work/round"
        cp -r "$data" "$work/round"
        read -r from to gm gr go gw < <(run_one "$work/game.stamps" "$work/motion.xdo" "$game" --scene GameScene --data "$work/round")
        read -r -a g < <(frame_figures "$work/game.stamps" "$from" "$to")
        ((${#g[@]} == 6)) || fail "too few game frames in the stream"
        read -r from to qm qr qo qw < <(run_one "$work/quad.stamps" "$work/motion.xdo" "$quad" 0)
        read -r -a q < <(frame_figures "$work/quad.stamps" "$from" "$to")
        ((${#q[@]} == 6)) || fail "too few one_quad frames in the stream"
        read -r from to pm pr po pw < <(run_one "$work/paced.stamps" "$work/motion.xdo" "$quad" 0 "$pace_ms")
        read -r -a p < <(frame_figures "$work/paced.stamps" "$from" "$to")
        ((${#p[@]} == 6)) || fail "too few paced one_quad frames in the stream"
        gb+=("${g[0]}") gc+=("${g[1]}") gf+=("${g[2]}")
        qb+=("${q[0]}") qc+=("${q[1]}") qf+=("${q[2]}")
        pb+=("${p[0]}") pc+=("${p[1]}") pf+=("${p[2]}")
        rb+=("$(awk -v g="${g[0]}" -v q="${q[0]}" 'BEGIN { print g / q }')")
        rc+=("$(awk -v g="${g[1]}" -v q="${q[1]}" 'BEGIN { print g / q }')")
        pbr+=("$(awk -v g="${g[0]}" -v q="${p[0]}" 'BEGIN { print g / q }')")
        pcr+=("$(awk -v g="${g[1]}" -v q="${p[1]}" 'BEGIN { print g / q }')")
        printf '   round %d: game     %6.3f ms, CPU %6.3f ms (main %2d%%, rasteriser %2d%%, other %2d%%; main wakes %4d/s), %6.1f frames/s, %5.2f motions, %4.2f screens and %4.1f draws a frame\n' \
            "$i" "${g[0]}" "${g[1]}" "$gm" "$gr" "$go" "$gw" "${g[2]}" "${g[3]}" "${g[4]}" "${g[5]}"
        printf '            one quad %6.3f ms, CPU %6.3f ms (main %2d%%, rasteriser %2d%%, other %2d%%; main wakes %4d/s), %6.1f frames/s, %5.2f motions a frame\n' \
            "${q[0]}" "${q[1]}" "$qm" "$qr" "$qo" "$qw" "${q[2]}" "${q[3]}"
        printf '            paced    %6.3f ms, CPU %6.3f ms (main %2d%%, rasteriser %2d%%, other %2d%%; main wakes %4d/s), %6.1f frames/s\n' \
            "${p[0]}" "${p[1]}" "$pm" "$pr" "$po" "$pw" "${p[2]}"
    done
    local ratio
    ratio=$(printf '%s\n' "${rb[@]}" | median)
    list() { printf '%s\n' "$@"; }
    echo
    echo "A drag frame under real pointer motion, median (min-max) of $rounds rounds:"
    printf '  game, busy per frame              %s ms   CPU of the process %s ms   %s frames/s\n' \
        "$(list "${gb[@]}" | spread 3)" "$(list "${gc[@]}" | spread 3)" "$(list "${gf[@]}" | spread 1)"
    printf '  one quad, as fast as it goes      %s ms   CPU of the process %s ms   %s frames/s\n' \
        "$(list "${qb[@]}" | spread 3)" "$(list "${qc[@]}" | spread 3)" "$(list "${qf[@]}" | spread 1)"
    printf '  one quad, paced like the game     %s ms   CPU of the process %s ms   %s frames/s\n' \
        "$(list "${pb[@]}" | spread 3)" "$(list "${pc[@]}" | spread 3)" "$(list "${pf[@]}" | spread 1)"
    printf '  game / quad, same round           %s x   (goal <= 1.2): %s;   in CPU time %s x\n' \
        "$(list "${rb[@]}" | spread 2)" "$(awk -v r="$ratio" 'BEGIN { print r <= 1.2 ? "met" : "MISSED" }')" \
        "$(list "${rc[@]}" | spread 2)"
    printf '  game / paced quad, same round     %s x;   in CPU time %s x\n' \
        "$(list "${pbr[@]}" | spread 2)" "$(list "${pcr[@]}" | spread 2)"
}

if [[ ${1:-} == --in-xvfb ]]; then
    measure "$2" "$3"
    exit 0
fi

for tool in xvfb-run xdotool convert; do
    command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install xvfb xdotool imagemagick)"
done
for program in "$game" "$quad" "$clock"; do
    [[ -e $program ]] || fail "no $program: build the release preset first (cmake --build --preset release)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
say "making a 1920x1080 picture and caching it for a 108-piece puzzle in a fresh data folder"
convert -size 1920x1080 -seed 7 plasma:fractal -blur 0x2 -quality 90 "$work/picture.jpg"
"$game" --put-picture "$work/picture.jpg" --pieces 108 --data "$work/data" >/dev/null
xvfb-run -a -s "-screen 0 1280x720x24" bash "${BASH_SOURCE[0]}" --in-xvfb "$work/data" "$work"
