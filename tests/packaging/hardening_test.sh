#!/usr/bin/env bash
# The programs that ship carry Debian's hardening: position-independent, read-only
# relocations bound at start (relro, bind-now), the stack protector and fortified
# library calls. Usage: hardening_test.sh PROGRAM...
set -euo pipefail
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
for program in "$@"; do
  name="$(basename "$program")"
  readelf -h "$program" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
  readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "$name has no read-only relocations (relro)"
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$name does not bind at start (bind-now)"
  symbols="$(nm -D --undefined-only "$program")"
  grep -q '__stack_chk_fail' <<< "$symbols" || fail "$name has no stack protector"
  grep -Eq '__[a-z_]+_chk' <<< "$symbols" || fail "$name calls no fortified function"
done
[ "$failed" -eq 0 ] && echo "hardened: $*"
