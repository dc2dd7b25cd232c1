#!/usr/bin/env bash
# Wake-ups at rest: voluntary context switches a second of every thread of the game, left alone
# in a 108-piece puzzle in a real 1280x720 window under Xvfb, with the music playing and again
# with sound and music at 0, and each again with the clock hidden (relaxed, so nothing is presented);
# beside it, the bare SDL2 window (bench/bare_sdl) held open as long.
# Threads are grouped: the main thread, OpenAL's mixer (the effects), the music's own output
# (SDL's audio thread), the graphics driver's threads, the rest.
# ROUNDS rounds taking turns; medians with min-max.
#
#   bash bench/wakeups.sh            (ROUNDS=3, SETTLE=4 s, IDLE=8 s)
#   SOUND_SERVER=pulse bash bench/wakeups.sh
#
# With SOUND_SERVER=pulse the sound goes to a PulseAudio server of the bench's own with a null
# sink (a real output path, timed by the server as a card's would be, though nothing is heard):
# OpenAL Soft's and SDL's PulseAudio outputs, and the server's own wake-ups in a last column.
#
# Measures the release build as it is; BUILD=DIR measures another build folder. Voluntary
# switches only: a thread preempted by another program did not wake.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
rounds=${ROUNDS:-3}
settle=${SETTLE:-4}
idle=${IDLE:-8}
game=$build/jigsaw
bare=$build/bench/bare_sdl
# No sound card under Xvfb: OpenAL Soft's null output (it sleeps half a period at a time, so it
# wakes about twice as often as a real device) and SDL's dummy output for the music (it sleeps a
# whole buffer at a time, as a real device's thread waits for one).
if [[ ${SOUND_SERVER:-} == pulse ]]; then
    export ALSOFT_DRIVERS=pulse SDL_AUDIODRIVER=pulseaudio
else
    export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
fi
export SDL_VIDEODRIVER=x11

# shellcheck source=bench/stats.sh
source "$here/stats.sh"

fail() {
    printf 'wakeups: %s\n' "$*" >&2
    exit 1
}

# "tid group switches" for every thread of PID.
threads() {
    local pid=$1 main=$1 t comm group
    for t in /proc/"$pid"/task/*; do
        comm=$(cat "$t/comm" 2>/dev/null) || continue
        case $comm in
            "${t##*/}") group=main ;;
            llvmpipe* | *:gl* | *:sh* | *:disk*) group=graphics ;;
            SDLAudio*) group=music ;;
            *) group=other ;;
        esac
        [[ ${t##*/} == "$main" ]] && group=main
        printf '%s %s %s\n' "${t##*/}" "$group" "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
    done
}

# The thread that mixes the sound is the one that wakes most while nothing else moves; it is
# told apart by its rate in the report, not by name (OpenAL Soft leaves it unnamed).
# Every voluntary switch of the sound server's threads so far (0 without a server).
server_switches() {
    [[ -n ${SOUND_SERVER_PID:-} ]] || { echo 0; return; }
    cat /proc/"$SOUND_SERVER_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# Prints "total main mixer music graphics other server" wake-ups a second for PID over IDLE s
# (the server's not in the total).
rates() {
    local pid=$1 before after server
    server=$(server_switches)
    before=$(threads "$pid")
    sleep "$idle"
    after=$(threads "$pid")
    server=$(( $(server_switches) - server ))
    join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$idle" -v server="$server" '
        { d = ($5 - $3) / s; g = $2 }
        g == "other" && d > top { if (top > 0) other += top; top = d; next }
        { sum[g] += d }
        END { total = sum["main"] + sum["music"] + sum["graphics"] + sum["other"] + other + top
              printf "%.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", total, sum["main"], top, sum["music"], sum["graphics"], sum["other"] + other, server / s }'
}

# Starts "$@", lets it settle, prints its rates and stops it.
measure_run() {
    local pid line
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    kill -0 "$pid" 2>/dev/null || fail "it ended early: $*"
    line=$(rates "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$line"
}

# A settings store at DIR with both volumes at VOLUME (kind 1, a float) and the clock hidden when
# RELAXED is 1 (kind 0, an int).
settings_data() {
    local dir=$1 volume=$2 relaxed=$3
    rm -rf "$dir"
    mkdir -p "$dir"
    sqlite3 "$dir/settings.db" "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);
        INSERT INTO settings VALUES ('soundvolume', 1, $volume), ('musicvolume', 1, $volume), ('Relaxed', 0, $relaxed);"
}

report() {
    local name=$1 file=$2 col
    printf '   %-34s' "$name"
    for col in 1 2 3 4 5 6 7; do printf ' %16s' "$(cut -d' ' -f"$col" "$file" | spread 1)"; done
    echo
}

measure() {
    local work i case
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    echo "display $DISPLAY, 1280x720; ${settle} s to settle, then ${idle} s left alone; voluntary switches a second"
    for ((i = 1; i <= rounds; i++)); do
        for case in "music 1.0 0" "music-relaxed 1.0 1" "silent 0.0 0" "silent-relaxed 0.0 1"; do
            set -- $case
            settings_data "$work/$1" "$2" "$3"
            measure_run "$game" --scene GameScene --data "$work/$1" >>"$work/$1.txt"
        done
        measure_run "$bare" $((settle + idle + 2)) >>"$work/bare.txt"
        echo "   round $i done"
    done
    printf '\n   %-34s %16s %16s %16s %16s %16s %16s %16s\n' "" total main mixer music graphics other server
    report "puzzle, music playing" "$work/music.txt"
    report "  the same, clock hidden" "$work/music-relaxed.txt"
    report "puzzle, sound and music at 0" "$work/silent.txt"
    report "  the same, clock hidden" "$work/silent-relaxed.txt"
    report "bare SDL2 window (yardstick)" "$work/bare.txt"
}

if [[ ${1:-} == --in-xvfb ]]; then
    measure
    exit 0
fi

[[ -x $game && -x $bare ]] || fail "no $game or $bare: build the release preset first"
command -v sqlite3 >/dev/null || fail "needs the sqlite3 program (apt-get install sqlite3)"
if [[ ${SOUND_SERVER:-} == pulse ]]; then
    command -v pulseaudio >/dev/null || fail "SOUND_SERVER=pulse needs pulseaudio (apt-get install pulseaudio)"
    server_dir=$(mktemp -d)
    HOME=$server_dir XDG_RUNTIME_DIR=$server_dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no -L "module-null-sink sink_name=bench rate=44100" \
        -L "module-native-protocol-unix socket=$server_dir/native auth-anonymous=1" >"$server_dir/log" 2>&1 &
    export SOUND_SERVER_PID=$! PULSE_SERVER=unix:$server_dir/native
    trap 'kill "$SOUND_SERVER_PID" 2>/dev/null; wait "$SOUND_SERVER_PID" 2>/dev/null; rm -rf "$server_dir"' EXIT
    for _ in $(seq 50); do [[ -S $server_dir/native ]] && break; sleep 0.1; done
    [[ -S $server_dir/native ]] || fail "the PulseAudio server did not start: $(cat "$server_dir/log")"
    echo "sound: a PulseAudio server with a null sink"
fi
xvfb-run -a -s "-screen 0 1280x720x24" bash "${BASH_SOURCE[0]}" --in-xvfb
