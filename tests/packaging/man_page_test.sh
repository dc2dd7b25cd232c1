#!/usr/bin/env bash
# The man page formats without warnings and describes every option --help lists.
# Usage: man_page_test.sh PROGRAM MAN_PAGE
set -euo pipefail
program="$1"
page="$2"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)"
[ -z "$warnings" ] || { echo "FAIL: the man page has warnings: $warnings" >&2; exit 1; }
text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2> /dev/null)"
missing=0
for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qF -- "$option" <<< "$text" || { echo "FAIL: the man page does not describe $option" >&2; missing=1; }
done
[ "$missing" -eq 0 ] && echo "the man page describes every option"
