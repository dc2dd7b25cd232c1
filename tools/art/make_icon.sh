#!/usr/bin/env bash
# Renders the game's icon (packaging/icons/*.svg, drawn by hand) into the PNG
# sizes of the hicolor theme. Run from the repository root; the PNGs are
# committed, so the build needs no SVG renderer. Needs rsvg-convert (Debian
# librsvg2-bin).
set -euo pipefail
icons=packaging/icons
id=com.pebblepine.jigsawtrails
for size in 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$icons/$id.svg" -o "$icons/$id-$size.png"
done
