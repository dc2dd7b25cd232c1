#!/usr/bin/env bash
# The picture as the player sees it, against the picture itself scaled to the same pixels by a
# direct good downscale (ImageMagick's Lanczos), in one run: a fine-text picture and a test card
# of gratings are made here, each played at 12, 48 and 108 pieces on 1280x720 and 2560x1440
# screens (bench/picture_quality.cpp, offscreen), and measured
#   - on the finished board, every pixel of it: PSNR (compare -metric PSNR) against the
#     downscale, and sharpness (the spread of a Laplacian of the luminance) as a share of the
#     downscale's;
#   - on the grating patches of the test card: the spread (max - min) of the luminance across a
#     patch too fine for the board's pixels, beside the downscale's spread;
#   - in the pieces of the tray: the same sharpness share and spread, on the middle of each
#     piece's cell against the same part of the picture downscaled to the tray's scale.
#
#   bash bench/picture_quality.sh            (BUILD=DIR for another build folder)
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${BUILD:-$repo/build/release}
program=$build/bench/picture_quality
[ -x "$program" ] || { echo "picture_quality: build $program first (cmake --build --preset release)" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the pictures, 1600x1200 (the board's 4:3, so nothing is cropped) ----
font="$repo/resources/Fonts/Roboto-Regular.ttf"
lines=("Sphinx of black quartz, judge my vow. Pack my box with five dozen liquor jugs. 0123456789"
       "The quick brown fox jumps over the lazy dog. How vexingly quick daft zebras jump! 9876543210"
       "Jackdaws love my big sphinx of quartz. Waltz, bad nymph, for quick jigs vex. ABCDEFGHIJKLM")
args=()
for row in $(seq 0 52); do
    args+=(-annotate "+20+$((22 * row + 18))" "${lines[$((row % 3))]} ${lines[$(((row + 1) % 3))]}")
done
convert -size 1600x1200 xc:white -fill black -font "$font" -pointsize 17 "${args[@]}" "PNG24:$work/text.png"

# Test card: mid grey, grating patches (vertical stripes of periods 2, 3 and 4 pixels, horizontal
# of 2, a checker of 2), and colour bars. Patches listed as NAME X Y W H for the measure below.
python3 - "$work/card.ppm" > "$work/patches.txt" <<'PY'
import sys
w, h = 1600, 1200
img = bytearray([128] * (w * h * 3))
patches = []
def patch(name, x0, y0, pw, ph, f):
    patches.append((name, x0, y0, pw, ph))
    for y in range(y0, y0 + ph):
        for x in range(x0, x0 + pw):
            v = f(x - x0, y - y0)
            i = (y * w + x) * 3
            img[i:i + 3] = bytes(v) if isinstance(v, tuple) else bytes([v, v, v])
patch("vertical2", 60, 60, 440, 440, lambda x, y: 230 if x % 2 else 25)
patch("vertical3", 580, 60, 440, 440, lambda x, y: 230 if x % 3 == 0 else 25)
patch("horizontal2", 1100, 60, 440, 440, lambda x, y: 230 if y % 2 else 25)
patch("checker2", 60, 640, 440, 440, lambda x, y: 230 if (x + y) % 2 else 25)
bars = [(230, 230, 230), (230, 230, 20), (20, 230, 230), (20, 230, 20), (230, 20, 230), (230, 20, 20), (20, 20, 230)]
patch("bars", 580, 640, 960, 440, lambda x, y: bars[x * len(bars) // 960])
sys.stdout.write("".join("%s %d %d %d %d\n" % p for p in patches))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(img)
PY
convert "$work/card.ppm" "PNG24:$work/card.png"

luma() { convert "$1" -colorspace Gray "$2"; }
# The spread of a Laplacian of the luminance: how much fine detail (edges) a picture keeps.
sharpness() { convert "$1" -colorspace Gray -bias 50% -morphology Convolve Laplacian:0 -format '%[fx:standard_deviation]' info:; }
# Luminance spread (0..255) over a picture, its outer tenth left out.
spread() {
    convert "$1" -colorspace Gray -gravity center -crop 80%x80%+0+0 +repage -format '%[fx:255*(maxima-minima)]' info:
}
psnr() { { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | awk '{ print $1 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }'; }
minmax() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%.3f-%.3f", lo, hi; else print "-" }'; }

printf '%-6s %-10s %6s | %-8s %-9s %-20s | %-18s %-18s\n' picture screen pieces "PSNR dB" "sharpness" "grating spread/ref" "tray sharpness" "tray spread/ref"
for picture in text card; do
    for screen in 1280x720 2560x1440; do
        for pieces in 12 48 108; do
            case="$work/$picture-$screen-$pieces"
            mkdir -p "$case"
            "$program" "$work/$picture.png" "$screen" "$pieces" "$case" > "$case/log.txt" 2>&1 || {
                echo "picture_quality: $picture $screen $pieces failed:" >&2; tail -5 "$case/log.txt" >&2; exit 1; }
            read -r _ bx by bw bh < <(grep '^board ' "$case/parts.txt")
            convert "$case/board.png" -crop "${bw}x${bh}+${bx}+${by}" +repage "$case/b.png"
            # The yardstick: the picture as the game keeps it, straight to the board's pixels.
            convert "$case/cached.jpg" -filter Lanczos -resize "${bw}x${bh}!" "$case/r.png"
            board_psnr=$(psnr "$case/b.png" "$case/r.png")
            board_sharp=$(ratio "$(sharpness "$case/b.png")" "$(sharpness "$case/r.png")")
            grating="-"
            if [ "$picture" = card ]; then
                grating=""
                while read -r name px py pw ph; do
                    [ "$name" = bars ] && continue
                    geo=$(awk -v x="$px" -v y="$py" -v w="$pw" -v h="$ph" -v sx="$(awk -v a="$bw" 'BEGIN{print a/1600}')" \
                        'BEGIN { printf "%dx%d+%d+%d", w*sx, h*sx, x*sx, y*sx }')
                    convert "$case/b.png" -crop "$geo" +repage "$case/gb.png"
                    convert "$case/r.png" -crop "$geo" +repage "$case/gr.png"
                    grating+="$(printf '%.0f/%.0f' "$(spread "$case/gb.png")" "$(spread "$case/gr.png")") "
                done < "$work/patches.txt"
            fi
            # The tray: each piece's middle against the same part of the picture at its scale.
            : > "$case/tray_sharp.txt"
            : > "$case/tray_spread.txt"
            i=0
            while read -r _ tx ty tw th u0 v0 u1 v1; do
                i=$((i + 1))
                rw=$(awk -v w="$tw" -v a="$u0" -v b="$u1" 'BEGIN { printf "%d", w / (b - a) + 0.5 }')
                rh=$(awk -v h="$th" -v a="$v0" -v b="$v1" 'BEGIN { printf "%d", h / (b - a) + 0.5 }')
                ox=$(awk -v a="$u0" -v w="$rw" 'BEGIN { printf "%d", a * w + 0.5 }')
                oy=$(awk -v a="$v0" -v h="$rh" 'BEGIN { printf "%d", a * h + 0.5 }')
                convert "$case/tray.png" -crop "${tw}x${th}+${tx}+${ty}" +repage "$case/t$i.png"
                convert "$case/cached.jpg" -filter Lanczos -resize "${rw}x${rh}!" -crop "${tw}x${th}+${ox}+${oy}" +repage "$case/tr$i.png"
                ref_sharp=$(sharpness "$case/tr$i.png")
                awk -v r="$ref_sharp" 'BEGIN { exit !(r > 0.005) }' &&
                    ratio "$(sharpness "$case/t$i.png")" "$ref_sharp" >> "$case/tray_sharp.txt" && echo >> "$case/tray_sharp.txt"
                printf '%.1f %.1f\n' "$(spread "$case/t$i.png")" "$(spread "$case/tr$i.png")" >> "$case/tray_spread.txt"
            done < <(grep '^tray ' "$case/parts.txt")
            tray_sharp="$(grep -v '^$' "$case/tray_sharp.txt" | median) ($(grep -v '^$' "$case/tray_sharp.txt" | minmax))"
            tray_spread="-"
            if [ "$picture" = card ]; then
                tray_spread="$(awk '{ print $1 }' "$case/tray_spread.txt" | median)/$(awk '{ print $2 }' "$case/tray_spread.txt" | median)"
            fi
            printf '%-6s %-10s %6s | %-8s %-9s %-20s | %-18s %-18s\n' "$picture" "$screen" "$pieces" "$board_psnr" \
                "$board_sharp" "$grating" "$tray_sharp" "$tray_spread"
        done
    done
done
