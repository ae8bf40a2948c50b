#!/usr/bin/env bash
# Runs Tellwick on the demo station: tellwick-replay plays a recorded pass as the soundmodem,
# tellwick-sink stands in for the telemetry server, and the demo satellite stands above the station.
# With DEMO_SECONDS=N the demo closes itself after N seconds and prints a summary (its exit status
# says whether every received frame was logged and accepted). DEMO_HEADLESS=1 keeps the window shut.
# With Hamlib's rotctld and rigctld installed, their dummy models stand in for the antenna rotator
# and the radio, so the rotator and radio lines show them following the satellite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
bin="$build/bin"
station="$build/demo-station"
kiss_port=${DEMO_KISS_PORT:-18100}
sink_port=${DEMO_SINK_PORT:-18180}
rotator_port=${DEMO_ROTATOR_PORT:-18533}
rig_port=${DEMO_RIG_PORT:-18532}

rm -rf "$station"
mkdir -p "$station/logs"
cp "$root/demo/pass.kss" "$station/"
fill() { sed -e "s|@KISS_PORT@|$kiss_port|g" -e "s|@SINK_PORT@|$sink_port|g" -e "s|@BIN@|$bin|g" "$1"; }
fill "$root/demo/conf.ini.in" > "$station/conf.ini"
fill "$root/demo/sat_app.ini.in" > "$station/sat_app.ini"
python3 "$root/demo/make-elements.py" --lon 13.40 --out "$station/demo.tle"

"$bin/tellwick-sink" --port "$sink_port" --out "$station/sink.jsonl" > "$station/sink.out" 2>&1 &
helpers=($!)
trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT
if command -v rotctld >/dev/null && command -v rigctld >/dev/null; then
  rotctld -m 1 -T 127.0.0.1 -t "$rotator_port" > "$station/rotctld.out" 2>&1 &
  helpers+=($!)
  rigctld -m 1 -T 127.0.0.1 -t "$rig_port" > "$station/rigctld.out" 2>&1 &
  helpers+=($!)
  printf 'ROTATOR = 127.0.0.1:%s\r\nROTATOR_PARK = 0 0\r\nRIG = 127.0.0.1:%s\r\n' "$rotator_port" "$rig_port" >> "$station/conf.ini"
  printf 'TW1SAT;437500000;FM;15000;;\r\n' > "$station/radio.ini"
fi

args=(--station-dir "$station" --allow-upload --tcp-client)
if [ -n "${DEMO_HEADLESS:-}" ] || [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
fi
echo "Demo station in $station (KISS port $kiss_port, telemetry sink on port $sink_port)"

if [ -z "${DEMO_SECONDS:-}" ]; then
  "$bin/tellwick" "${args[@]}"
  exit $?
fi

"$bin/tellwick" "${args[@]}" > >(tee "$station/tellwick.out") &
tellwick_pid=$!
sleep "$DEMO_SECONDS"
kill -TERM "$tellwick_pid" 2>/dev/null || true
wait "$tellwick_pid" || true
sleep 0.2
echo
python3 "$root/demo/summary.py" "$station"
