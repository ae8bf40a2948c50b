#!/usr/bin/env bash
# cmake --install into a scratch prefix: the tree an install gives, its programs run from there,
# its desktop entry and user service pass their validators.
#   install_test.sh BUILD_DIR tree|desktop|service
set -euo pipefail
build=$1 check=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

case $check in
tree)
  expected="bin/tellwick bin/tellwick-replay bin/tellwick-sink bin/tellwick-track
    lib/systemd/user/tellwick.service share/applications/tellwick.desktop
    share/icons/hicolor/scalable/apps/tellwick.svg share/tellwick/README.md
    share/tellwick/demo/conf.ini.in share/tellwick/demo/sat_app.ini.in share/tellwick/demo/pass.kss"
  for f in $expected; do
    [ -f "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
  done
  # Only what a user runs or reads: no libraries, headers or test programs.
  stray=$(cd "$prefix" && find . -type f \( -name '*.a' -o -name '*.so*' -o -name '*.h' -o -name '*_tests' \))
  [ -z "$stray" ] || { echo "installed by mistake: $stray"; exit 1; }
  env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tellwick" --version | grep -qx "tellwick [0-9.]*"
  grep -q "^ExecStart=$prefix/bin/tellwick --headless" "$prefix/lib/systemd/user/tellwick.service"
  echo "install tree complete under $prefix"
  ;;
desktop)
  command -v desktop-file-validate > /dev/null || { echo "desktop-file-validate absent (desktop-file-utils)"; exit 77; }
  desktop-file-validate "$prefix/share/applications/tellwick.desktop"
  ;;
service)
  command -v systemd-analyze > /dev/null || { echo "systemd-analyze absent"; exit 77; }
  # The check needs no running systemd, only a runtime directory of its own.
  export XDG_RUNTIME_DIR="$prefix/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  out=$(systemd-analyze --user verify "$prefix/lib/systemd/user/tellwick.service" 2>&1) || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$out"; exit 1; }
  ;;
esac
