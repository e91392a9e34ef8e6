#!/usr/bin/env bash
# Brelo on Debian 13 from a Debian 12 machine: a Debian 13 root made with
# debootstrap beside the build, kept and reused, with the sources bound in.
#   scripts/debian13.sh make          make the root, or check the one there
#   scripts/debian13.sh prepare       the root with what Brelo's build and tests need
#   scripts/debian13.sh run CMD...    run CMD in the root, in the sources
#   scripts/debian13.sh test [ARGS]   ./test.sh in the root (ARGS go to ctest)
# Needs root (debootstrap, chroot, mounts). The root's own build folder is
# build-debian13/build, so both releases' builds stand side by side.
set -euo pipefail

BRELO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEBIAN13_HOME="${BRELO_DEBIAN13_HOME:-$BRELO_ROOT/build-debian13}"
DEBIAN13_ROOT="$DEBIAN13_HOME/root"
DEBIAN13_MIRROR="${BRELO_DEBIAN13_MIRROR:-http://deb.debian.org/debian}"
# Where the sources appear inside the root.
SOURCES_INSIDE=/brelo
# Marks a root whose debootstrap finished: a root cut short is made again.
READY_MARK="$DEBIAN13_ROOT/.brelo-root-ready"

make_root() {
  [ -e "$READY_MARK" ] && return 0
  command -v debootstrap >/dev/null || install_debootstrap
  rm -rf "$DEBIAN13_ROOT"
  mkdir -p "$DEBIAN13_HOME"
  echo "Making a Debian 13 root in $DEBIAN13_ROOT"
  debootstrap --variant=minbase --include=ca-certificates trixie "$DEBIAN13_ROOT" "$DEBIAN13_MIRROR" \
    >"$DEBIAN13_HOME/debootstrap.log" 2>&1 || {
    tail -n 30 "$DEBIAN13_HOME/debootstrap.log"
    return 1
  }
  write_sources
  # Services are never started by package scripts inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$DEBIAN13_ROOT/usr/sbin/policy-rc.d"
  chmod +x "$DEBIAN13_ROOT/usr/sbin/policy-rc.d"
  mkdir -p "$DEBIAN13_ROOT$SOURCES_INSIDE"
  touch "$READY_MARK"
}

install_debootstrap() {
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq debootstrap
}

write_sources() {
  cat >"$DEBIAN13_ROOT/etc/apt/sources.list" <<EOF
deb $DEBIAN13_MIRROR trixie main
deb $DEBIAN13_MIRROR trixie-updates main
deb ${DEBIAN13_MIRROR%/debian}/debian-security trixie-security main
EOF
}

# Runs a command in the root, in a mount namespace of its own: the mounts go
# when the command ends, however it ends.
run_in_root() {
  make_root
  cp -L /etc/resolv.conf "$DEBIAN13_ROOT/etc/resolv.conf"
  local inner
  inner=$(printf '%q ' "$@")
  unshare --mount --propagation private bash -euo pipefail -c "
    root=$(printf '%q' "$DEBIAN13_ROOT")
    # The root a mount of its own, so that tests inside can unshare theirs.
    mount --bind \"\$root\" \"\$root\"
    mount -t proc proc \"\$root/proc\"
    mount --rbind /sys \"\$root/sys\"
    mount --rbind /dev \"\$root/dev\"
    mount -t tmpfs -o mode=1777 tmpfs \"\$root/dev/shm\"
    mount -t tmpfs -o mode=755 tmpfs \"\$root/run\"
    mount -t tmpfs -o mode=1777 tmpfs \"\$root/tmp\"
    mount --bind $(printf '%q' "$BRELO_ROOT") \"\$root$SOURCES_INSIDE\"
    exec chroot \"\$root\" /usr/bin/env -i \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM=\"\${TERM:-dumb}\" CI=\"\${CI:-}\" \
      BRELO_DESKTOPS=\"\${BRELO_DESKTOPS:-}\" BRELO_REPEATS=\"\${BRELO_REPEATS:-}\" \
      BRELO_BUILD=$SOURCES_INSIDE/build-debian13/build \
      bash -c 'cd $SOURCES_INSIDE && exec \"\$@\"' bash $inner
  "
}

# The whole desktops too where they are wanted (CI=true or BRELO_DESKTOPS=1).
install_build_and_test_packages() {
  # shellcheck disable=SC2016 # expanded inside the root
  run_in_root bash -c 'source scripts/setup.sh
    brelo_install_packages ccache "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    if brelo_wants_desktops; then brelo_install_packages "${DESKTOP_PACKAGES[@]}"; fi'
}

case "${1:-}" in
  make) make_root ;;
  prepare) install_build_and_test_packages ;;
  run) shift; run_in_root "$@" ;;
  test) shift; run_in_root ./test.sh "$@" ;;
  *) echo "usage: $0 make | run CMD... | test [CTEST ARGS]" >&2; exit 2 ;;
esac
