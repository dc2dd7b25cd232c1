#!/usr/bin/env bash
# This release build against one or more other build folders (the builds before a change), in
# one run, all taking turns: the frame tick bench (108 and 1000 pieces, its median per run), idle CPU
# (bench/idle_cpu.sh, one round per turn: menu and puzzle, both served by this build's content server) and the launch (bench/cold_start.sh,
# its game median per turn). Medians with min-max over the turns, and the median of the
# same-turn ratios (this build / the other: below 1 is faster), for each other build.
#
#   bash bench/against_build.sh OTHER_BUILD_DIR...  (TURNS=5 frame tick, IDLE_TURNS=3, LAUNCH_TURNS=3)
#
# Builds nothing: both folders are measured as they are (cmake --build --preset release).
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
new=${BUILD:-$repo/build/release}
[[ $# -ge 1 ]] || { echo "usage: against_build.sh OTHER_BUILD_DIR..." >&2; exit 1; }
others=("$@")
turns=${TURNS:-5}
idle_turns=${IDLE_TURNS:-3}
launch_turns=${LAUNCH_TURNS:-3}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

# shellcheck source=bench/stats.sh
source "$here/stats.sh"

for b in "$new" "${others[@]}"; do
    [[ -x $b/bench/frame_tick_bench && -x $b/jigsaw ]] || { echo "against_build: no release build in $b" >&2; exit 1; }
done

# "<108-piece ms> <1000-piece ms>" from one run of a build's frame tick bench.
frame_tick() {
    "$1/bench/frame_tick_bench" --benchmark_filter='BM_FrameTick/' 2>/dev/null |
        awk '$5 ~ /^[0-9.]+$/ && /^  frame tick, 108 pieces / { a = $5 } $5 ~ /^[0-9.]+$/ && /^  frame tick, 1000 pieces / { b = $5 } END { print a, b }'
}

# One content server serves the menu for all (an older build's has another name).
server=${SERVER:-$new/server/jigsaw-content-server}
[[ -x $server ]] || server=$new/server/content_server

# "<menu CPU %> <puzzle CPU %>" from one round of idle_cpu.sh.
idle_cpu() {
    BUILD=$1 SERVER=$server ROUNDS=1 bash "$here/idle_cpu.sh" 2>/dev/null |
        awk '/round 1:/ { print $4, $11 }'
}

# The game's launch median (ms) from one run of cold_start.sh.
launch() {
    BUILD=$1 ROUNDS=3 bash "$here/cold_start.sh" 2>/dev/null | awk '/^  game, 108 pieces/ { print $6; exit }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", (b > 0 ? a / b : 0) }'; }

declare -A v
add() { v[$1]+="$2"$'\n'; }

echo "this build: $new"
for k in "${!others[@]}"; do echo "other $((k + 1)):    ${others[$k]}"; done
for ((i = 1; i <= turns; i++)); do
    read -r n108 n1000 < <(frame_tick "$new")
    add new108 "$n108"; add new1000 "$n1000"
    line="  frame tick turn $i (108 / 1000 pieces, ms): this $n108 / $n1000"
    for k in "${!others[@]}"; do
        read -r o108 o1000 < <(frame_tick "${others[$k]}")
        add "old108_$k" "$o108"; add "r108_$k" "$(ratio "$n108" "$o108")"
        add "old1000_$k" "$o1000"; add "r1000_$k" "$(ratio "$n1000" "$o1000")"
        line+=", other $((k + 1)) $o108 / $o1000"
    done
    echo "$line"
done
for ((i = 1; i <= idle_turns; i++)); do
    nm="" np=""
    read -r nm np < <(idle_cpu "$new") || true
    declare -a om=() op=()
    ok=1
    for k in "${!others[@]}"; do
        a="" b=""
        read -r a b < <(idle_cpu "${others[$k]}") || true
        om[$k]=$a; op[$k]=$b
        [[ -n $a ]] || ok=0
    done
    # A turn in which any could not run (the display taken, say) counts for none.
    if [[ -z $nm || $ok == 0 ]]; then
        echo "  idle turn $i: not measured"
        continue
    fi
    add newMenu "$nm"; add newPuzzle "$np"
    line="  idle turn $i (menu / puzzle, %): this $nm / $np"
    for k in "${!others[@]}"; do
        add "oldMenu_$k" "${om[$k]}"; add "oldPuzzle_$k" "${op[$k]}"
        line+=", other $((k + 1)) ${om[$k]} / ${op[$k]}"
    done
    echo "$line"
done
for ((i = 1; i <= launch_turns; i++)); do
    nl=$(launch "$new" || true)
    declare -a ol=()
    ok=1
    for k in "${!others[@]}"; do
        ol[$k]=$(launch "${others[$k]}" || true)
        [[ -n ${ol[$k]} ]] || ok=0
    done
    if [[ -z $nl || $ok == 0 ]]; then
        echo "  launch turn $i: not measured"
        continue
    fi
    add newLaunch "$nl"
    line="  launch turn $i (ms): this $nl"
    for k in "${!others[@]}"; do
        add "oldLaunch_$k" "${ol[$k]}"; add "rLaunch_$k" "$(ratio "$nl" "${ol[$k]}")"
        line+=", other $((k + 1)) ${ol[$k]}"
    done
    echo "$line"
done

row() { printf '  %-34s %-24s %-24s %s\n' "$1" "$2" "$3" "$4"; }
s() { printf '%s' "${v[$1]:-}" | sed '/^$/d' | spread "$2"; }
for k in "${!others[@]}"; do
    echo
    echo "Median (min-max) over the turns: this build, other $((k + 1)), this / the other in the same turn"
    row "frame tick, 108 pieces (ms)" "$(s new108 3)" "$(s "old108_$k" 3)" "$(s "r108_$k" 2) x"
    row "frame tick, 1000 pieces (ms)" "$(s new1000 3)" "$(s "old1000_$k" 3)" "$(s "r1000_$k" 2) x"
    row "idle CPU, menu (% of a core)" "$(s newMenu 2)" "$(s "oldMenu_$k" 2)" ""
    row "idle CPU, puzzle (% of a core)" "$(s newPuzzle 2)" "$(s "oldPuzzle_$k" 2)" ""
    row "launch to first frame (ms)" "$(s newLaunch 1)" "$(s "oldLaunch_$k" 1)" "$(s "rLaunch_$k" 2) x"
done
