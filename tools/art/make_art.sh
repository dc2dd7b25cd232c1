#!/usr/bin/env bash
# Draws the puzzle scene's artwork with ImageMagick. Run from the repository root;
# the outputs are committed under resources/Art.
set -euo pipefail
out=resources/Art
mkdir -p "$out"

# Table felt: soft teal noise with a vignette.
convert -seed 11 -size 1280x720 plasma:fractal -blur 0x24 -colorspace gray -normalize +level 70%,100% -colorspace sRGB -type TrueColor \
  \( -size 1280x720 radial-gradient:white-'#707070' \) -compose multiply -composite \
  \( -size 1280x720 xc:'#2f6874' \) -compose multiply -composite \
  -type TrueColor -quality 88 "$out/background.jpg"

# The tray: dark wood strip with a lit edge on the left and an inner shadow.
convert -size 256x1024 gradient:'#4a3323'-'#3a281b' \
  \( -size 256x1024 xc: +noise Random -colorspace gray -motion-blur 0x30+90 -evaluate multiply 0.18 \) -compose plus -composite \
  \( -size 256x1024 xc:none -fill 'rgba(255,230,200,0.35)' -draw 'rectangle 0,0 5,1024' \
     -fill 'rgba(0,0,0,0.45)' -draw 'rectangle 6,0 20,1024' -blur 0x4 \) -compose over -composite \
  -quality 85 "$out/panel.jpg"

# Scroll controls: a rounded cap with a chevron.
for dir in up down; do
  if [ "$dir" = up ]; then pts="88,110 128,62 168,110"; else pts="88,50 128,98 168,50"; fi
  convert -size 256x160 xc:none -fill 'rgba(20,14,10,0.85)' -draw 'roundrectangle 10,10 246,150 34,34' \
    -stroke 'rgba(255,214,150,1)' -strokewidth 16 -fill none -draw "polyline $pts" \
    -depth 8 "PNG32:$out/scroll_$dir.png"
done

# Board substrate: a recessed frame that shows where the picture goes.
convert -size 832x632 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 0,0 831,631 18,18' \
  -fill 'rgba(255,255,255,0.10)' -draw 'roundrectangle 14,14 817,617 10,10' -blur 0x2 \
  -depth 8 "PNG32:$out/substrate.png"
