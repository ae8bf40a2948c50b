#!/usr/bin/env bash
# The installed user unit's own command line runs a station as systemd would: a replayed pass as the
# soundmodem, tellwick-sink as the telemetry server. Every frame received must be logged and
# accepted; the same line without --allow-upload must say that frames are not forwarded.
# A cross build's programs run under EMULATOR (its command line, e.g. "qemu-aarch64-static -L /").
#   service_run_test.sh BUILD_DIR SOURCE_DIR [EMULATOR]
set -euo pipefail
build=$1 source=$2 emulator=${3:-}
prefix=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$prefix"; }
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
# shellcheck disable=SC2086 # the emulator's command line, split at blanks
[ -z "$emulator" ] || "$source/scripts/emulate-programs.sh" "$prefix/bin" $emulator
export HOME="$prefix/home"
unset XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY
station="$HOME/.config/tellwick"
unit="$prefix/lib/systemd/user/tellwick.service"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The demo station's templates as the install holds them, on ports of this run.
make_station() {
  local kiss_port=$1 sink_port=$2
  rm -rf "$station"
  mkdir -p "$station/logs"
  local demo="$prefix/share/tellwick/demo"
  cp "$demo/pass.kss" "$station/"
  fill() { sed -e "s|@KISS_PORT@|$kiss_port|g" -e "s|@SINK_PORT@|$sink_port|g" -e "s|@BIN@|$prefix/bin|g" "$1"; }
  fill "$demo/conf.ini.in" > "$station/conf.ini"
  fill "$demo/sat_app.ini.in" > "$station/sat_app.ini"
  python3 "$source/demo/make-elements.py" --lon 13.40 --out "$station/demo.tle"
}

# Runs a command line as the unit's ExecStart gives it (%h is the home directory) for some seconds.
run_unit_line() {
  local line=$1 seconds=$2
  line=${line//%h/$HOME}
  # shellcheck disable=SC2086 # the unit's line is split at blanks, as systemd splits it
  $line > "$station/tellwick.out" 2>&1 &
  local pid=$!
  sleep "$seconds"
  kill -TERM "$pid"
  wait "$pid" || true
}

exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$exec_start" ] || { echo "no ExecStart in $unit"; exit 1; }
echo "unit runs: $exec_start"

# With the unit's line: every frame forwarded.
start_sink() {
  "$prefix/bin/tellwick-sink" --port "$sink_port" --out "$station/sink.jsonl" > "$station/sink.out" 2>&1 &
  pids+=($!)
}

kiss_port=$(free_port) sink_port=$(free_port)
make_station "$kiss_port" "$sink_port"
start_sink
run_unit_line "$exec_start" 8
python3 "$source/demo/summary.py" "$station"
if grep -q "not forwarded" "$station/tellwick.out"; then
  echo "the unit's station says it does not forward"; exit 1
fi

# Without the switch: frames logged, none posted, and the station says why.
kill "${pids[-1]}"
make_station "$kiss_port" "$sink_port"
start_sink
run_unit_line "${exec_start/ --allow-upload/}" 5
grep -F "frames are logged, not forwarded: allow data transfer is off" "$station/tellwick.out" \
  || { echo "no \"not forwarded\" line:"; cat "$station/tellwick.out"; exit 1; }
grep -q " | len: " "$station/tellwick.out" || { echo "no frame received"; exit 1; }
[ ! -s "$station/sink.jsonl" ] || { echo "a station with uploads off posted:"; cat "$station/sink.jsonl"; exit 1; }
echo "the installed unit forwards every frame, and says so when uploads are off"
