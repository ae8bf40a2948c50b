#!/usr/bin/env bash
# Installs the Debian packages Tellwick needs to build, test, package and run; only those missing.
# libxkbcommon-dev: Qt's Gui package looks for XKB (keyboard maps) and says "Could NOT find XKB"
# without it; the programs build either way. desktop-file-utils checks the menu entry.
# libboost-dev: the status page reads requests with Boost.Beast's HTTP parser (headers only).
# qt6-websockets-dev: the status page's browser tests drive chromium through it; chromium loads
# the page in those tests.
# prometheus: promtool checks and tests the alert rules in packaging/monitoring.
# libhamlib-utils: rotctld and rigctld, which the rotator and radio tests run with their dummy
# models. locales: the German locale the tests run the program under (numbers with a comma).
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config python3
  libgtest-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  libboost-dev qt6-websockets-dev
  libxkbcommon-dev
  desktop-file-utils
  xvfb xauth openbox x11-utils xdotool
  fonts-dejavu-core fonts-liberation2
  chromium
  libhamlib-utils locales
  prometheus
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The German locale, made when missing (the package ships its sources, not the compiled locale).
german_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v localedef >/dev/null || return 0
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  german_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh them when an install cannot find a package.
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
german_locale
