#!/usr/bin/env bash
# Installs the Debian packages Brelo needs that are missing, then configures
# and builds Brelo in build/. Sourced by run.sh and test.sh.
set -euo pipefail

BRELO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRELO_BUILD="${BRELO_BUILD:-$BRELO_ROOT/build}"

# To build and run.
BUILD_PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libmagick++-dev libglib2.0-dev libglib2.0-bin libxcb1-dev libxcb-shm0-dev
  libsm-dev libice-dev
  libxcb-randr0-dev libxcb-xinerama0-dev libxcb-damage0-dev libwayland-dev
  imagemagick fonts-dejavu-core qt6-wayland
)
# To run the tests and benchmarks: the JPEG library, to write test pictures
# the image library's encoder does not; a virtual desktop with a tray, the
# desktop services the wallpaper setters talk to (xfconf-query needs the
# library that xfconf only recommends), the checkers of the install tree and
# of the Debian package, the wallpaper setters the launch-to-picture
# benchmark compares against, the X server's per-client resource count;
# monitors set by xrandr, and screens joined by Xinerama in a nested server.
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev
  xvfb openbox trayer xdotool x11-utils x11-apps libjpeg-turbo-progs
  dbus dbus-x11 xfconf libxfconf-0-3
  desktop-file-utils appstream man-db dpkg-dev file
  feh xwallpaper hsetroot xrestop x11-xserver-utils xserver-xephyr
)
# Whole desktops and their panels, for the real-desktop tests. Large, so they
# are installed only in CI (CI=true) or when asked (BRELO_DESKTOPS=1); the
# tests that need them say they were skipped otherwise.
DESKTOP_PACKAGES=(
  lxpanel pcmanfm sway swaybg grim waybar weston
  dconf-service dconf-gsettings-backend dconf-cli at-spi2-core
  xfce4-panel xfwm4 xfdesktop4 xfconf
  mate-panel caja marco
  gnome-shell gnome-shell-extension-appindicator
  cinnamon cinnamon-session nemo xapp-sn-watcher
  # KDE Plasma: plasma-desktop holds the desktop containment and the panel,
  # and brings plasmashell, its system tray, the image wallpaper and kded5
  # (Plasma 5) or kded6 (Plasma 6); KWin for X11 and for Wayland, which
  # Plasma 6's session is tested on too.
  plasma-desktop kwin-x11 kwin-wayland
)

# True when the real-desktop tests should install and use whole desktops:
# in CI or when asked (BRELO_DESKTOPS=1), unless refused (BRELO_DESKTOPS=0).
brelo_wants_desktops() {
  [ "${BRELO_DESKTOPS:-}" != "0" ] && { [ "${CI:-}" = "true" ] || [ "${BRELO_DESKTOPS:-}" = "1" ]; }
}

brelo_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      echo "$package"
    fi
  done
}

brelo_install_packages() {
  local missing
  missing=$(brelo_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: $(echo $missing | tr '\n' ' ')"
  # Another install may hold the package lock: wait for it rather than fail.
  local wait=(-o DPkg::Lock::Timeout=900)
  "${sudo[@]}" apt-get "${wait[@]}" update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y -qq \
    --no-install-recommends $missing
}

brelo_build() {
  # ccache, where installed, shares compiled objects between builds and checkouts.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$BRELO_ROOT" -B "$BRELO_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
  cmake --build "$BRELO_BUILD" -j"$(nproc)"
}
