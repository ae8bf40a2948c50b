#!/usr/bin/env bash
# Runs every benchmark program and prints its figures.
set -euo pipefail
bin="${1:-build}/bin"
for bench in bench_frames bench_track bench_upload; do
  echo "== $bench"
  "$bin/$bench"
  echo
done
echo "== bench_frames --suppress-output"
"$bin/bench_frames" 100000 --suppress-output
echo
echo "== bench_flood (headless, then the window on the offscreen platform)"
"$bin/bench_flood" --seconds "${FLOOD_SECONDS:-30}"
"$bin/bench_flood" --seconds "${FLOOD_SECONDS:-30}" --window
echo
echo "== bench_backlog (a server outage, a kill -9 with a backlog, a start on a large journal)"
"$bin/bench_backlog"
echo
echo "== bench_statuspage (100 frames/s; then 50 clients polling /status.json every 200 ms)"
"$bin/bench_statuspage" --seconds "${STATUSPAGE_SECONDS:-15}"
