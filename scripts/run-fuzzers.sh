#!/usr/bin/env bash
# Runs every fuzz target for a number of seconds on its seed corpus (fuzz/corpus/<target>, read
# only); what a run finds new goes to the build directory. Stops at the first failure.
set -euo pipefail
build="${1:-build-fuzz}"
seconds="${2:-60}"
cd "$(dirname "$0")/.."
for seeds in fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  work="$build/corpus/$target"
  mkdir -p "$work" "$build/crashes"
  echo "== $target for ${seconds}s"
  log="$build/$target.log"
  if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$target-" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target failed; the input is in $build/crashes"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
