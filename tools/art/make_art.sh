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

# Cross-promotion card: the install button, the four store badges (all 600x180,
# so the button keeps its shape when a badge replaces it) and the card's shadow.
# No time stamps in these files, so drawing them again changes no byte.
fonts=resources/Fonts
convert -size 600x180 gradient:'#3fcf74'-'#1f9a4f' \
  \( -size 600x180 xc:black -fill white -draw 'roundrectangle 2,2 597,177 36,36' \) \
  -alpha off -compose copy-opacity -composite -compose over \
  -fill 'rgba(255,255,255,0.22)' -draw 'roundrectangle 10,8 589,70 30,30' \
  -font "$fonts/MaterialIcons-Regular.ttf" -pointsize 92 -fill white -gravity west -annotate +92+4 $'\ue2c4' \
  -font "$fonts/Roboto-Bold.ttf" -pointsize 74 -fill white -gravity west -annotate +206+2 'INSTALL' \
  -depth 8 -define png:exclude-chunks=date,time "PNG32:$out/promo_install.png"

badge() {  # file, glyph, small line, store name, store name size
  convert -size 600x180 xc:none -fill '#0b0b0b' -stroke '#a6a6a6' -strokewidth 4 \
    -draw 'roundrectangle 3,3 596,176 30,30' -stroke none \
    -font "$fonts/MaterialIcons-Regular.ttf" -pointsize 112 -fill white -gravity west -annotate +34+0 "$2" \
    -font "$fonts/Roboto-Medium.ttf" -pointsize 32 -gravity northwest -annotate +170+30 "$3" \
    -font "$fonts/Roboto-Medium.ttf" -pointsize "$5" -gravity northwest -annotate +168+66 "$4" \
    -depth 8 -define png:exclude-chunks=date,time "PNG32:$out/$1.png"
}
badge store_android $'\ue859' 'GET IT ON' 'Google Play' 72
badge store_ios $'\ue325' 'Download on the' 'App Store' 72
badge store_windows $'\ue30c' 'Get it from' 'Microsoft Store' 54
badge store_osx $'\ue31e' 'Download on the' 'Mac App Store' 57

# The card's soft shadow, drawn 30 px larger than the card on every side.
convert -size 620x440 xc:none -fill 'rgba(0,0,0,0.55)' -draw 'roundrectangle 30,34 589,413 22,22' -blur 0x12 \
  -depth 8 -define png:exclude-chunks=date,time "PNG32:$out/promo_shadow.png"
