#!/usr/bin/env bash
# Makes the programs in BIN_DIR start under an emulator (a cross build's programs under qemu-user):
# each becomes a small script that runs the real program, moved to BIN_DIR/emulated/ under the same
# name, under the emulator. Programs that start each other (tellwick starts tellwick-replay as the
# demo's soundmodem) then work as they do natively.
#   emulate-programs.sh BIN_DIR EMULATOR [ARG...]     e.g. emulate-programs.sh bin qemu-aarch64-static -L /
set -euo pipefail
dir=$(cd "$1" && pwd)
shift
mkdir -p "$dir/emulated"
for program in "$dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  mv "$program" "$dir/emulated/$name"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$*" "$dir/emulated/$name" > "$program"
  chmod +x "$program"
done
