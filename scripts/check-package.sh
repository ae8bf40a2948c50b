#!/usr/bin/env bash
# Checks the Debian package that make package left in BUILD_DIR:
# - lintian finds no error (its warnings are printed);
# - a package for another architecture (arm64 on an amd64 machine) runs under qemu-user: each
#   program's --version, the demo with its summary and the service test (its build directory's
#   install, run by the user unit's command line);
# - with --install (as root, on a machine or root made for it): apt installs it, its programs run
#   and its manual page is in place, apt removes it, and nothing it brought or made is left behind
#   outside the user's station directory.
#   check-package.sh BUILD_DIR [--install]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 install=${2:-}
deb=$(ls "$build"/*.deb)
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "check-package: $(basename "$deb")"

lintian --fail-on error --tag-display-limit 0 "$deb"
echo "lintian: no error"

# A package built for another architecture runs under qemu-user.
arch=$(dpkg-deb --field "$deb" Architecture)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  case $arch in
  arm64) qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64) ;;
  *) echo "check-package: no emulator known for $arch"; exit 1 ;;
  esac
  emulator=("$qemu" -L /)
  dpkg -x "$deb" "$work/pkg"
  "$root/scripts/emulate-programs.sh" "$work/pkg/usr/bin" "${emulator[@]}"
  for program in tellwick tellwick-track tellwick-replay tellwick-sink; do
    env -u DISPLAY -u WAYLAND_DISPLAY "$work/pkg/usr/bin/$program" --version
  done
  # qemu-user 7 (Debian 12's) refuses the clone() call with which Qt starts a child process, so
  # the station cannot start its soundmodem there; Debian 13's qemu-user can.
  version=$("$qemu" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
  if [ "${version:-0}" -lt 8 ]; then
    echo "qemu-user $version cannot start child processes: the demo runs in the Debian 13 root"
    echo "  (scripts/debian13-root.sh sh -c './scripts/install-deps.sh arm64 && scripts/check-package.sh $build')"
  else
    echo "== the demo under ${emulator[*]}"
    BUILD="$work/pkg/usr" DEMO_HEADLESS=1 DEMO_SECONDS="${DEMO_SECONDS:-40}" "$root/scripts/run-demo.sh" > "$work/demo.out" 2>&1 \
      || { tail -n 40 "$work/demo.out"; exit 1; }
    sed -n '/^$/,$p' "$work/demo.out"
    echo "== the service test under ${emulator[*]}"
    "$root/tests/install/service_run_test.sh" "$build" "$root" "${emulator[*]}"
  fi
fi

[ "$install" = --install ] || exit 0
echo "== apt install, run, apt remove"
export DEBIAN_FRONTEND=noninteractive
touch "$work/before"
sleep 1
apt-get install -y --no-install-recommends "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
dpkg -L tellwick > "$work/files"
grep -qx /usr/share/man/man1/tellwick.1.gz "$work/files" || { echo "no manual page"; exit 1; }
tellwick --version
home="$work/home"
mkdir -p "$home"
HOME=$home tellwick --init "$home/.config/tellwick" > /dev/null
HOME=$home timeout -s TERM 5 tellwick --headless > "$work/run.out" 2>&1 || [ $? -eq 124 ]
grep -q . "$work/run.out" || { echo "the installed program printed nothing"; exit 1; }
apt-get remove -y tellwick > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
while read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || { echo "left after removal: $f"; exit 1; }
done < "$work/files"
# Anything new outside the package manager's own records and caches, the work and station folders
# and the checkout (in the Debian 13 root also mounted at its outside path, TELLWICK_CHECKOUT).
# The icon and desktop-entry caches are the desktop's own, rebuilt by its packages' triggers for
# every package that brings an icon or a desktop entry, on removal too.
left=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var \
          -o -path "$root" -o -path "${TELLWICK_CHECKOUT:-$root}" -o -path "$work" \) -prune \
          -o -type f -newer "$work/before" -print \
       | grep -v -e '/icon-theme.cache$' -e '^/usr/share/applications/mimeinfo.cache$' || true)
[ -z "$left" ] || { echo "left behind:"; echo "$left"; exit 1; }
left=$(cd "$home" && find . -type f ! -path './.config/tellwick/*')
[ -z "$left" ] || { echo "left in the home directory:"; echo "$left"; exit 1; }
echo "installed, ran and removed: nothing left outside $home/.config/tellwick"
