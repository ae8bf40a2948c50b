#!/usr/bin/env bash
# The Debian package: built with cpack from the build directory, unpacked into a scratch root with
# dpkg -x, its programs run from there against the system's Qt.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack --config CPackConfig.cmake -B "$work/out" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb --field "$deb" Depends | grep -q "libqt6widgets6" || { echo "no Qt dependency declared"; exit 1; }
dpkg -x "$deb" "$work/root"
export -n DISPLAY WAYLAND_DISPLAY
unset DISPLAY WAYLAND_DISPLAY
"$work/root/usr/bin/tellwick" --version | grep -qx "tellwick [0-9.]*"
"$work/root/usr/bin/tellwick-track" --help | grep -q -- "--passes"
grep -q "^ExecStart=/usr/bin/tellwick " "$work/root/usr/lib/systemd/user/tellwick.service"
echo "$(basename "$deb") unpacks and runs"
