#!/usr/bin/env bash
# Makes the programs in BIN_DIR start under an emulator (a cross build's programs under qemu-user):
# each becomes a small script that runs the real program, kept beside it as NAME.real, under the
# emulator. Programs that start each other (tellwick starts tellwick-replay as the demo's
# soundmodem) then work as they do natively.
#   emulate-programs.sh BIN_DIR EMULATOR [ARG...]     e.g. emulate-programs.sh bin qemu-aarch64-static -L /
set -euo pipefail
dir=$1
shift
for program in "$dir"/*; do
  case $program in *.real) continue ;; esac
  [ -f "$program" ] && [ -x "$program" ] || continue
  mv "$program" "$program.real"
  printf '#!/bin/sh\nexec %s "%s.real" "$@"\n' "$*" "$program" > "$program"
  chmod +x "$program"
done
