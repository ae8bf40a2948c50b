#!/usr/bin/env bash
# Installs the Debian packages Tellwick needs to build, test, package and run; only those missing.
# libxkbcommon-dev: Qt's Gui package looks for XKB (keyboard maps) and says "Could NOT find XKB"
# without it; the programs build either way. desktop-file-utils checks the menu entry.
# qt6-httpserver-dev needs qt6-websockets-dev beside it (its CMake files ask for it; the package does
# not depend on it). chromium loads the status page in its tests.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config python3
  libgtest-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  qt6-httpserver-dev qt6-websockets-dev
  libxkbcommon-dev
  desktop-file-utils
  xvfb xauth openbox x11-utils xdotool
  fonts-dejavu-core fonts-liberation2
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh them when an install cannot find a package.
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
