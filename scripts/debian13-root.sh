#!/usr/bin/env bash
# Runs a command in this checkout inside a Debian 13 ("trixie") root, made with debootstrap when
# missing and kept between runs:  scripts/debian13-root.sh make test BUILD=build-debian13
# Without a command it opens a shell there. Needs root (chroot and mounts) and debootstrap.
# TELLWICK_DEBIAN13_ROOT: where the root lives (default /var/cache/tellwick-ci/debian13).
# TELLWICK_CHECKOUT: the checkout to mount (default the one holding this script).
# The checkout is bind-mounted at /src, where the command starts, and at its own path too (the
# command finds it in TELLWICK_CHECKOUT), so that the paths in a build directory made outside hold
# inside. /proc, /sys and /dev are mounted in a mount namespace of this command's own, so the
# mounts vanish when it ends and several commands may share the root.
set -euo pipefail

root=${TELLWICK_DEBIAN13_ROOT:-/var/cache/tellwick-ci/debian13}
mirror=${TELLWICK_DEBIAN_MIRROR:-http://deb.debian.org/debian}
checkout=$(cd "${TELLWICK_CHECKOUT:-$(dirname "$0")/..}" && pwd)

[ "$(id -u)" -eq 0 ] || { echo "debian13-root.sh: run as root (chroot)" >&2; exit 1; }

# A root whose making was cut short has no marker; it is made afresh. The lock keeps two runs
# from making it at once.
make_root() {
  mkdir -p "$(dirname "$root")"
  exec 9>"$root.lock"
  flock 9
  [ -e "$root/.tellwick-made" ] && return 0
  command -v debootstrap >/dev/null || { apt-get update && apt-get install -y debootstrap; }
  echo "Making a Debian 13 root in $root (a few minutes)"
  rm -rf "$root.part"
  debootstrap --variant=minbase --include=ca-certificates trixie "$root.part" "$mirror"
  rm -rf "$root"
  mv "$root.part" "$root"
  touch "$root/.tellwick-made"
}

# Mounts, then chroot into /src; run in a private mount namespace (see above).
enter() {
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/src" "$root$checkout"
  mount --bind "$checkout" "$root/src"
  mount --bind "$checkout" "$root$checkout"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  local cmd=(bash -l)
  [ $# -eq 0 ] || cmd=("$@")
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEMO_SECONDS="${DEMO_SECONDS:-}" TELLWICK_CHECKOUT="$checkout" \
    bash -c 'cd /src && exec "$@"' - "${cmd[@]}"
}

if [ "${1:-}" = "--inside" ]; then
  shift
  enter "$@"
fi
make_root
exec 9>&-
export TELLWICK_CHECKOUT=$checkout
exec unshare --mount --propagation private "$0" --inside "$@"
