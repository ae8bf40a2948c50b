#!/usr/bin/env bash
# Installs the Debian packages Tellwick needs to build, test, package and run; only those missing.
# Works on Debian 12 and 13: names that carry a version are asked of apt, not written here.
#   install-deps.sh          what make run, make test and make package need
#   install-deps.sh arm64    besides: the arm64 cross compiler, the :arm64 Qt libraries and qemu-user
# libxkbcommon-dev: Qt's Gui package looks for XKB (keyboard maps) and says "Could NOT find XKB"
# without it; the programs build either way. desktop-file-utils checks the menu entry.
# libboost-dev: the status page reads requests with Boost.Beast's HTTP parser (headers only).
# qt6-websockets-dev: the status page's browser tests drive chromium through it; chromium loads
# the page in those tests.
# prometheus: promtool checks and tests the alert rules in packaging/monitoring.
# openssl: the HTTPS tests of the status page make a self-signed certificate with it; it brings
# libssl, which Qt's OpenSSL TLS backend loads.
# libhamlib-utils: rotctld and rigctld, which the rotator and radio tests run with their dummy
# models. locales: the German locale the tests run the program under (numbers with a comma).
# lintian and dpkg-dev check the package and find its library dependencies (dpkg-shlibdeps).
set -euo pipefail

# The libraries the programs and their tests build against, for this machine or a foreign one.
dev_libs=(qt6-base-dev qt6-charts-dev libqt6opengl6-dev libboost-dev qt6-websockets-dev
          libxkbcommon-dev libgtest-dev)
packages=(
  cmake ninja-build g++ make pkg-config python3
  "${dev_libs[@]}"
  clang
  desktop-file-utils
  xvfb xauth openbox x11-utils xdotool
  fonts-dejavu-core fonts-liberation2
  chromium
  libhamlib-utils locales
  prometheus
  openssl
  dpkg-dev lintian
  # Tests only, never the program: the published SGP4 verification set and output ship in
  # python3-sgp4, and the library is the oracle of the SGP4 look-angle tests.
  python3-sgp4
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

release=$( . /etc/os-release && echo "${PRETTY_NAME:-$ID}")
echo "install-deps: $release ($(dpkg --print-architecture))"

# A fresh machine has no package lists yet.
apt-cache show cmake > /dev/null 2>&1 || $sudo apt-get update

# The sanitizer and fuzzer runtimes ship as libclang-rt-N-dev, N being the clang the release's
# clang package stands for (14 on Debian 12, 19 on Debian 13).
clang_rt() {
  local n
  n=$(apt-cache depends clang | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  [ -n "$n" ] || { echo "install-deps: no versioned clang behind the clang package" >&2; exit 1; }
  echo "libclang-rt-$n-dev"
}
packages+=("$(clang_rt)")

# qemu-user's programs are static since Debian 13, whose qemu-user-static only points at them.
qemu_user() {
  if apt-cache show qemu-user-static | grep -q '^Description.*transitional'; then echo qemu-user; else echo qemu-user-static; fi
}

if [ "${1:-}" = arm64 ]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || { $sudo dpkg --add-architecture arm64 && $sudo apt-get update; }
  packages+=(crossbuild-essential-arm64 "$(qemu_user)" libc6:arm64 qt6-qpa-plugins:arm64)
  packages+=("${dev_libs[@]/%/:arm64}")
fi

# The German locale, made when missing (the package ships its sources, not the compiled locale).
german_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v localedef >/dev/null || return 0
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

# A name that no package carries any more, only provides (libqt6opengl6-dev: Debian 13's
# qt6-base-dev), is never installed itself; its provider is in the list.
provided_only() {
  apt-cache policy "$1" | grep -q 'Candidate: (none)' &&
    apt-cache showpkg "$1" | sed -n '/^Reverse Provides:/,$p' | grep -q ' (= '
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && continue
  provided_only "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # Lists older than the archive name versions it no longer holds; refresh them and try again.
  if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi
german_locale
