#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD_DIR (default build-fuzz) for SECONDS
# each (default 60), every one from its seeds in fuzz/corpus/<name>/ and the
# corpus it grew in earlier runs (BUILD_DIR/fuzz-corpus/<name>/). Names after
# the two numbers pick targets; by default all run. A crash, a sanitizer
# report, an input that takes more than 1 s or a single allocation above
# 64 MB fails the run; the input is kept in BUILD_DIR/fuzz-findings/.
set -euo pipefail
exec </dev/null

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && targets+=("${bin##*/fuzz_}")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz target in $build/fuzz (configure with -DVXC_FUZZ=ON)" >&2
  exit 1
fi

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
failed=0
for name in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus"
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=64 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
      "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $name: ${runs:-?} inputs in $seconds s, no finding"
  else
    echo "fuzz $name: FAILED (log $log)"
    grep -v '^#[0-9]' "$log" | tail -n 60
    failed=1
  fi
done
exit $failed
