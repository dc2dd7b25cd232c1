#!/usr/bin/env bash
# Every file of a game data folder has a row in its CREDITS.md (the board
# templates by their name with any extension). Usage: credits_check.sh DATA_DIR
set -euo pipefail
data="$1"
credits="$data/CREDITS.md"
[ -f "$credits" ] || { echo "FAIL: no CREDITS.md in the data folder" >&2; exit 1; }
missing=0
while IFS= read -r file; do
  rel="${file#"$data"/}"
  case "$rel" in CREDITS.md | Fonts/LICENSE-*) continue ;; esac
  grep -qF "| $rel |" "$credits" || grep -qF "${rel%.*}.*" "$credits" || { echo "FAIL: $rel has no entry in CREDITS.md" >&2; missing=1; }
done < <(find "$data" -type f | sort)
[ "$missing" -eq 0 ] && echo "every data file is credited"
