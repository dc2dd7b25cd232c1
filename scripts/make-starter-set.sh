#!/usr/bin/env bash
# Makes the starter set the game ships with (resources/Starter/): three pictures
# of each category taken from content/ (run scripts/setup-content.sh first),
# cut to the board's 4:3 shape at 1024x768, with starter.json naming each one's
# category, author and licence as content/CREDITS.md records them. The result is
# committed; run this again only to change the set (needs ImageMagick and jq).
# Usage: make-starter-set.sh
set -euo pipefail
cd "$(dirname "$0")/.."

CONTENT=content
OUT=resources/Starter
# category | file under content/
PICTURES='
1|1-other/clock.jpg
1|1-other/fig-in-a-bowl.jpg
1|1-other/paint-brushes.jpg
2|2-nature/dandelions.jpg
2|2-nature/forest-stream.jpg
2|2-nature/mountain-meadow.jpg
3|3-architecture/bridge-cables.jpg
3|3-architecture/aqueduct.jpg
3|3-architecture/lighthouse.jpg
4|4-animals/dragonfly.jpg
4|4-animals/nuthatch.jpg
4|4-animals/spaniels.jpg
5|5-vehicle/hot-air-balloons.jpg
5|5-vehicle/steam-train.jpg
5|5-vehicle/sailing-regatta.jpg
'
# The drawn pictures carry the game's own licence.
OWN_AUTHOR="Pebble Pine Games"
OWN_LICENSE="MIT"

credit() {  # file -> "author|licence"
  local row
  row="$(grep -F "| $1 |" "$CONTENT/CREDITS.md" | head -1 || true)"
  if [ -z "$row" ]; then echo "no credit for $1 in $CONTENT/CREDITS.md" >&2; exit 1; fi
  # | file | package | original | author | licence |  or, drawn:  | file | what it shows |
  local fields
  fields="$(awk -F' \\| ' '{print NF}' <<< "$row")"
  if [ "$fields" -ge 5 ]; then
    awk -F' \\| ' '{gsub(/ \|$/, "", $5); print $4 "|" $5}' <<< "$row"
  else
    echo "$OWN_AUTHOR|$OWN_LICENSE"
  fi
}

rm -rf "$OUT"
mkdir -p "$OUT"
entries=()
while IFS='|' read -r category file; do
  [ -n "$category" ] || continue
  [ -s "$CONTENT/$file" ] || { echo "missing $CONTENT/$file: run scripts/setup-content.sh" >&2; exit 1; }
  mkdir -p "$OUT/$(dirname "$file")"
  convert "$CONTENT/$file" -resize '1024x768^' -gravity center -extent 1024x768 -strip -quality 82 \
    -sampling-factor 4:2:0 "$OUT/$file"
  IFS='|' read -r author licence <<< "$(credit "$file")"
  entries+=("$(jq -cn --argjson c "$category" --arg f "$file" --arg a "$author" --arg l "$licence" \
    '{category: $c, file: $f, author: $a, license: $l}')")
  echo "[starter] $OUT/$file ($author, $licence)"
done <<< "$PICTURES"
printf '%s\n' "${entries[@]}" | jq -s '{pictures: .}' > "$OUT/starter.json"
echo "[starter] $(du -sh "$OUT" | cut -f1) in $OUT"
