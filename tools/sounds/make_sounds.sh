#!/usr/bin/env bash
# Synthesizes the game's sound clips with sox alone and writes them into
# resources/Sounds/ (or the folder given as the first argument).
#
#   tools/sounds/make_sounds.sh [out-dir]
#
# KEEP_WORK=1 keeps the intermediate files (each layer of the music) and
# prints where they are.
#
# Notes are given in semitones from A4 (440 Hz), the way sox's synth takes
# them (%N); times are whole milliseconds so bash integer maths will do.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:-$here/../../resources/Sounds}
rate=44100
work=$(mktemp -d)
if [[ -n ${KEEP_WORK:-} ]]; then echo "intermediate files in $work"; else trap 'rm -rf "$work"' EXIT; fi

# -R: the same noise on every run, so regenerating gives the same sounds.
sx() { sox -R -V2 "$@"; }

secs() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# Semitone moved by some cents, as sox's %N wants it: detune -17 7 -> -16.93.
detune() {  # semitone cents
    local c=$(($1 * 100 + $2)) sign=
    ((c < 0)) && sign=- c=$((-c))
    printf '%s%d.%02d' "$sign" $((c / 100)) $((c % 100))
}

silence() {  # file ms
    sx -r $rate -c 1 -n "$1" trim 0 "$(secs "$2")"
}

# A struck tone: fundamental plus second and third partials at the given
# gains, dying away exponentially (sox's "l" fade loses about 10 dB per tenth
# of its length, so a fade ten times the decay loses 10 dB per decay).
struck() {  # file ms semitone decay-ms gain2 gain3
    local file=$1 ms=$2 semi=$3 decay=$4 gain2=$5 gain3=$6
    local long=$((decay * 10 > ms ? decay * 10 : ms))
    sx -r $rate -c 3 -n "$work/struck.wav" synth "$(secs "$long")" \
        sine "%$semi" sine "%$((semi + 12))" sine "%$(detune "$semi" 1902)" \
        remix "1v0.75,2v$gain2,3v$gain3" \
        fade h 0.005 fade l 0 "$(secs "$long")" "$(secs "$long")" \
        trim 0 "$(secs "$ms")" fade t 0 "$(secs "$ms")" 0.030
    mv "$work/struck.wav" "$file"
}

# A soft plucked string: sox's pluck, rounded off and given a decay.
# file ms semitone decay-ms
pluck() {
    local file=$1 ms=$2 semi=$3 decay=$4
    local long=$((decay * 10 > ms ? decay * 10 : ms))
    sx -r $rate -c 1 -n "$file" synth "$(secs "$long")" pluck "%$semi" gain -8 \
        highpass 60 lowpass 2200 \
        fade h 0.006 fade l 0 "$(secs "$long")" "$(secs "$long")" \
        trim 0 "$(secs "$ms")" fade t 0 "$(secs "$ms")" 0.030
}

# A held chord tone in stereo: a sine with a triangle a shade sharp on the
# left and a shade flat on the right, which gives the chord some width.
padtone() {  # file ms semitone attack-ms release-ms
    local file=$1 ms=$2 semi=$3 attack=$4 release=$5
    sx -r $rate -c 4 -n "$work/pad.wav" synth "$(secs "$ms")" \
        sine "%$semi" triangle "%$(detune "$semi" 7)" sine "%$semi" triangle "%$(detune "$semi" -7)" \
        remix "1v0.7,2v0.3" "3v0.7,4v0.3" lowpass 1400 \
        fade h "$(secs "$attack")" "$(secs "$ms")" "$(secs "$release")"
    mv "$work/pad.wav" "$file"
}

# Writes the final clip through a temporary name so a half-written file
# never takes the place of a good one.
encode() {  # wav name quality
    local tmp="$out/.$2.tmp.ogg"
    sx "$1" -C "$3" "$tmp"
    mv -f "$tmp" "$out/$2.ogg"
}

# Peak-normalizes and makes the very first and last samples zero.
finish() {  # in out peak-db
    sx "$1" "$2" highpass 25 norm "$3" fade t 0.002 -0 0.004
}

# The same for an effect, with 3 ms of silence ahead so the encoder does not
# smear the attack into the first samples.
finish_effect() {  # in out peak-db
    finish "$1" "$work/finished.wav" "$3"
    sx "$work/finished.wav" "$2" pad 0.003
}

make_touch() {
    # A rounded tap: a quick falling tone with a breath of noise on the attack.
    sx -r $rate -c 1 -n "$work/t_body.wav" synth 0.090 sine 1250-650 \
        fade l 0.0015 0.090 0.090 lowpass 4000
    sx -r $rate -c 1 -n "$work/t_air.wav" synth 0.012 pinknoise \
        bandpass 3000 1.2q fade l 0 0.012 0.012
    sx -m -v 1.0 "$work/t_body.wav" -v 0.35 "$work/t_air.wav" "$work/t_mix.wav"
    sx "$work/t_mix.wav" "$work/t_room.wav" pad 0 0.060 reverb 20 60 15 100 0 -8
    finish_effect "$work/t_room.wav" "$work/touch.wav" -3
    encode "$work/touch.wav" touch 4
}

make_cursor() {
    # A light two-step blip, a fifth upwards.
    struck "$work/c1.wav" 70 19 18 0.19 0.03
    struck "$work/c2.wav" 140 26 30 0.17 0.03
    sx "$work/c2.wav" "$work/c2d.wav" pad 0.045
    sx -m -v 0.8 "$work/c1.wav" -v 0.9 "$work/c2d.wav" "$work/c_mix.wav"
    sx "$work/c_mix.wav" "$work/c_room.wav" pad 0 0.100 reverb 30 50 20 100 0 -6
    finish_effect "$work/c_room.wav" "$work/cursor.wav" -4
    encode "$work/cursor.wav" cursor 4
}

make_drop() {
    # Snap: a dry tick, a woody knock and a soft cardboard thunk under it.
    sx -r $rate -c 1 -n "$work/d_tick.wav" synth 0.010 whitenoise gain -6 \
        highpass 1800 lowpass 7000 fade l 0 0.010 0.010
    sx -r $rate -c 2 -n "$work/d_knock.wav" synth 0.080 sine 980-760 sine 2240-1900 \
        remix "1v0.8,2v0.25" fade l 0.0008 0.080 0.080
    sx -r $rate -c 1 -n "$work/d_thunk.wav" synth 0.180 sine 210-95 \
        fade l 0.0015 0.180 0.180 lowpass 900
    sx "$work/d_thunk.wav" "$work/d_thunk_late.wav" pad 0.004
    sx -m -v 0.3 "$work/d_tick.wav" -v 0.45 "$work/d_knock.wav" -v 0.55 "$work/d_thunk_late.wav" \
        "$work/d_mix.wav"
    sx "$work/d_mix.wav" "$work/d_room.wav" pad 0 0.080 reverb 15 70 10 100 0 -10
    finish_effect "$work/d_room.wav" "$work/drop4.wav" -3
    encode "$work/drop4.wav" drop4 4
}

make_win() {
    # C major upwards, then the top C rings with a soft third and fifth above.
    local notes=(3 7 10 15) step=95 i=0 inputs=()
    for semi in "${notes[@]}"; do
        local len=$((i == 3 ? 1300 : 500))
        struck "$work/w_$i.wav" $len "$semi" $((i == 3 ? 170 : 70)) 0.26 0.05
        pluck "$work/w_p$i.wav" $len "$semi" $((i == 3 ? 140 : 60))
        sx -m -v 0.8 "$work/w_$i.wav" -v 0.35 "$work/w_p$i.wav" "$work/w_n$i.wav"
        sx "$work/w_n$i.wav" "$work/w_d$i.wav" pad "$(secs $((i * step)))"
        inputs+=(-v 0.6 "$work/w_d$i.wav")
        i=$((i + 1))
    done
    struck "$work/w_hi1.wav" 1100 19 150 0.15 0.02
    struck "$work/w_hi2.wav" 1100 22 150 0.15 0.02
    sx "$work/w_hi1.wav" "$work/w_hi1d.wav" pad "$(secs $((3 * step + 30)))"
    sx "$work/w_hi2.wav" "$work/w_hi2d.wav" pad "$(secs $((3 * step + 60)))"
    inputs+=(-v 0.18 "$work/w_hi1d.wav" -v 0.15 "$work/w_hi2d.wav")
    sx -m "${inputs[@]}" "$work/w_mix.wav"
    sx "$work/w_mix.wav" "$work/w_room.wav" remix 1 1 pad 0 0.300 reverb 45 50 60 100 10 -4
    finish_effect "$work/w_room.wav" "$work/win.wav" -3
    encode "$work/win.wav" win 4
}

# ---- Music: 16 bars at 80 bpm (3 s a bar, 48 s), C major, looping. --------
bar=3000
eighth=375
loop_ms=$((16 * bar))

song=(C Am F G   C Em F Gs   Am Em F C   Dm G F Gs)
declare -A bass=([C]=-21 [Am]=-24 [F]=-28 [G]=-26 [Gs]=-26 [Em]=-29 [Dm]=-31)
declare -A pad=([C]="-17 -14 -10 -5" [Am]="-17 -14 -9 -5" [F]="-16 -12 -9 -5" [G]="-14 -10 -7 -5"
                [Gs]="-14 -9 -7 -2" [Em]="-17 -14 -10 -7" [Dm]="-16 -12 -9 -7")
declare -A arp=([C]="-2 2 3 7" [Am]="0 3 7 10" [F]="-4 0 3 7" [G]="-2 2 5 7"
                [Gs]="-2 3 5 10" [Em]="-5 -2 2 5" [Dm]="-4 0 3 5")
# Eighth-note patterns over a bar: index into the chord's arp tones, or a rest.
patterns=("0 2 1 3 - 2 1 -" "0 1 2 1 3 - 2 -")
# The bar before the loop point thins out so the seam stays soft.
last_pattern="0 1 2 - 3 - - -"
# A quiet bell tune over the second half, two half notes a bar.
tune=(7 3   5 2   3 0   -2 -   0 3   5 2   7 3   5 -)

# Path of a note made by make_<kind>; each distinct note is synthesized once.
note_file() {  # kind semitone -> path
    local path="$work/n_$1_$2.wav"
    [[ -f $path ]] || "make_$1" "$path" "$2"
    printf '%s' "$path"
}

make_arpnote() {
    struck "$work/an_s.wav" 1500 "$2" 300 0.2 0.03
    pluck "$work/an_p.wav" 1500 "$2" 320
    sx -m -v 0.55 "$work/an_s.wav" -v 0.35 "$work/an_p.wav" "$1"
}

make_bellnote() {
    struck "$1" 3000 "$2" 700 0.22 0.04
}

make_bassnote() {
    sx -r $rate -c 2 -n "$1" synth 3.000 sine "%$2" sine "%$(($2 + 12))" remix "1v0.8,2v0.12" \
        lowpass 600 fade h 0.030 3.000 1.600
}

make_rest() {
    silence "$1" 1500
}

# Concatenates the given files into one, however many there are.
join_files() {  # out files...
    local target=$1
    shift
    if (($# == 1)); then cp "$1" "$target"; else sx "$@" "$target"; fi
}

# Arpeggio in four interleaved streams: a note may ring for four eighths
# while the next three start on the other streams.
render_arp() {
    local -a streams=("" "" "" "")
    local slot=0 b
    for ((b = 0; b < 16; b++)); do
        local chord=${song[b]} pattern=${patterns[b % 2]}
        ((b == 15)) && pattern=$last_pattern
        local -a tones=(${arp[$chord]})
        for step in $pattern; do
            local file
            if [[ $step == - ]]; then file=$(note_file rest 0); else file=$(note_file arpnote "${tones[step]}"); fi
            streams[slot % 4]+="$file "
            slot=$((slot + 1))
        done
    done
    local k pans=("0.75 0.45" "0.5 0.7" "0.7 0.5" "0.45 0.75")
    for k in 0 1 2 3; do
        join_files "$work/arp_$k.wav" ${streams[k]}
        local -a pan=(${pans[k]})
        sx "$work/arp_$k.wav" "$work/arp_${k}s.wav" remix "1v${pan[0]}" "1v${pan[1]}" \
            pad "$(secs $((k * eighth)))"
    done
    sx -m -v 1 "$work/arp_0s.wav" -v 1 "$work/arp_1s.wav" -v 1 "$work/arp_2s.wav" -v 1 "$work/arp_3s.wav" \
        "$work/arp.wav"
}

# Pads in two streams, even and odd bars, so each chord swells over the end
# of the one before.
render_pad() {
    local b
    for ((b = 0; b < 16; b++)); do
        local -a inputs=() tones=(${pad[${song[b]}]})
        local t
        for t in "${tones[@]}"; do
            padtone "$work/pt_${b}_$t.wav" 4500 "$t" 1100 2200
            inputs+=(-v 0.3 "$work/pt_${b}_$t.wav")
        done
        sx -m "${inputs[@]}" "$work/pc_$b.wav"
        sx "$work/pc_$b.wav" "$work/pcs_$b.wav" pad 0 1.500
    done
    local even=() odd=()
    for ((b = 0; b < 16; b += 2)); do even+=("$work/pcs_$b.wav"); odd+=("$work/pcs_$((b + 1)).wav"); done
    join_files "$work/pad_even.wav" "${even[@]}"
    join_files "$work/pad_odd.wav" "${odd[@]}"
    sx "$work/pad_odd.wav" "$work/pad_odd_late.wav" pad "$(secs $bar)"
    sx -m -v 1 "$work/pad_even.wav" -v 1 "$work/pad_odd_late.wav" "$work/pad.wav"
}

render_bass() {
    local b files=()
    for ((b = 0; b < 16; b++)); do files+=("$(note_file bassnote "${bass[${song[b]}]}")"); done
    join_files "$work/bass_mono.wav" "${files[@]}"
    sx "$work/bass_mono.wav" "$work/bass.wav" remix 1 1
}

# The tune in two streams of half notes, starting at bar 9.
render_tune() {
    local -a streams=("" "")
    local i
    silence "$work/rest3.wav" 3000
    for ((i = 0; i < ${#tune[@]}; i++)); do
        local file
        if [[ ${tune[i]} == - ]]; then file="$work/rest3.wav"; else file=$(note_file bellnote "${tune[i]}"); fi
        streams[i % 2]+="$file "
    done
    local k
    for k in 0 1; do
        join_files "$work/tune_$k.wav" ${streams[k]}
        sx "$work/tune_$k.wav" "$work/tune_${k}s.wav" remix "1v0.$((6 - k * 2))" "1v0.$((4 + k * 2))" \
            pad "$(secs $((8 * bar + k * bar / 2)))"
    done
    sx -m -v 1 "$work/tune_0s.wav" -v 1 "$work/tune_1s.wav" "$work/tune.wav"
}

make_music() {
    render_arp
    render_pad
    render_bass
    render_tune
    sx -m -v 0.85 "$work/arp.wav" -v 0.2 "$work/pad.wav" -v 0.14 "$work/bass.wav" -v 0.6 "$work/tune.wav" \
        "$work/m_dry.wav"
    sx "$work/m_dry.wav" "$work/m_wet.wav" pad 0 6 reverb 55 45 85 100 20 -3
    # Whatever rings past the loop point is laid over the start, as it
    # would sound when the track comes round again.
    sx "$work/m_wet.wav" "$work/m_head.wav" trim 0 "$(secs $loop_ms)"
    sx "$work/m_wet.wav" "$work/m_tail.wav" trim "$(secs $loop_ms)"
    sx -m -v 1 "$work/m_head.wav" -v 1 "$work/m_tail.wav" "$work/m_loop.wav" trim 0 "$(secs $loop_ms)"
    finish "$work/m_loop.wav" "$work/music.wav" -8
    encode "$work/music.wav" music 2
}

mkdir -p "$out"
make_touch
make_cursor
make_drop
make_win
make_music
