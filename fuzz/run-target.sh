# Shared by scripts/fuzz.sh and scripts/fuzz-smoke.sh (sourced, not run): the
# fuzz programs, their options, and one bounded run of a program with its
# summary. Paths are relative to the repository root.

FUZZ_TARGETS=(feed_fuzz picture_fuzz scene_fuzz template_fuzz path_fuzz promo_xml_fuzz)

# Dictionary and input size per program. Pictures get more room (a few
# chunks or segments), but not so much that one input decodes for seconds.
fuzz_options() {
  case "$1" in
    feed_fuzz) echo "-dict=fuzz/dict/feed.dict -max_len=4096" ;;
    picture_fuzz) echo "-max_len=16384" ;;
    scene_fuzz) echo "-dict=fuzz/dict/scene.dict -max_len=8192" ;;
    template_fuzz) echo "-max_len=8192" ;;
    path_fuzz) echo "-dict=fuzz/dict/path.dict -max_len=2048" ;;
    promo_xml_fuzz) echo "-dict=fuzz/dict/promo_xml.dict -max_len=4096" ;;
    *) return 1 ;;
  esac
}

fuzz_is_target() {
  local t
  for t in "${FUZZ_TARGETS[@]}"; do [ "$t" = "$1" ] && return 0; done
  return 1
}

# Sanitizer reports with stacks and source lines; the first fault ends a run.
fuzz_environment() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  local symbolizer
  symbolizer="$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"
  if [ -n "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH="$symbolizer"; fi
}

# fuzz_run BUILD_DIR RUN_DIR TARGET [libFuzzer options...]
# Runs TARGET on its committed seeds plus a working corpus under RUN_DIR, and
# prints one line: runs done, findings, time. Findings (crash-, leak-, oom-,
# timeout- files) stay in RUN_DIR/TARGET/findings with the full log beside.
# Returns 1 when there is a finding or the program failed.
fuzz_run() {
  local build="$1" run="$2" target="$3"
  shift 3
  local program="$build/fuzz/$target" dir="$run/$target"
  if [ ! -x "$program" ]; then
    echo "[fuzz] $target: not built ($program missing)"
    return 1
  fi
  rm -rf "$dir/findings" "$dir/tmp"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp"
  local start end status=0
  start=$(date +%s)
  # shellcheck disable=SC2046  # the options are separate words on purpose
  TMPDIR="$dir/tmp" "$program" $(fuzz_options "$target") -print_final_stats=1 -timeout=25 \
    -artifact_prefix="$dir/findings/" "$@" "$dir/corpus" "fuzz/corpus/$target" > "$dir/log" 2>&1 || status=$?
  end=$(date +%s)
  rm -rf "$dir/tmp"
  local runs findings
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  findings=$(find "$dir/findings" -type f | wc -l)
  echo "[fuzz] $target: ${runs:-?} runs, $findings findings, $((end - start)) s"
  if [ "$findings" -gt 0 ] || [ "$status" -ne 0 ]; then
    grep -E "ERROR: |runtime error|invariant broken|SUMMARY:" "$dir/log" | head -n 8 | sed 's/^/[fuzz]   /' || true
    find "$dir/findings" -type f | sed "s|^|[fuzz]   input: |; s|\$|  (replay: $program <input>)|"
    echo "[fuzz]   full log: $dir/log"
    return 1
  fi
  return 0
}
