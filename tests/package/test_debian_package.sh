#!/bin/bash
# cpack -G DEB makes brelo_<version>_<arch>.deb with the install tree under
# /usr, the autostart entry under /etc (as a conffile), and dependencies
# computed from the program's libraries.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
  >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
arch=$(dpkg --print-architecture)
deb="$work/out/brelo_1.2_$arch.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "brelo" ] || fail "Package is $(field Package)"
[ "$(field Version)" = "1.2" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
echo "Suggests: $(field Suggests)"
# The image library's package is named after its generation: 6 on Debian 12, 7 on Debian 13.
magick_library=$(dpkg-query -W -f='${Package}\n' 'libmagick++-*.q16-[0-9]*' 2>/dev/null |
  grep -v -- '-dev$' | head -n 1)
[ -n "$magick_library" ] || fail "no image library package installed"
for library in libqt6widgets6 libqt6dbus6 "${magick_library%%:*}" libglib2.0-0 libxcb1 libsm6 libice6 \
  libwayland-client0 libc6 libstdc++6; do
  [[ ", $depends" == *", $library"* ]] || fail "Depends lacks $library"
done
[[ "$depends" == *fonts-dejavu-core* ]] || fail "Depends lacks a font"
# Stock GNOME shows no tray icon without it.
[[ ", $(field Suggests)," == *", gnome-shell-extension-appindicator,"* ]] ||
  fail "Suggests lacks gnome-shell-extension-appindicator"

# Its dependencies are met from this release's archive (when apt has its lists).
if compgen -G '/var/lib/apt/lists/*_Packages' >/dev/null; then
  apt-get install --simulate -o Debug::NoLocking=1 --no-install-recommends "$deb" >"$work/simulate.log" 2>&1 ||
    fail "apt cannot install the package here: $(tail -n 20 "$work/simulate.log")"
  grep -q '^Inst brelo ' "$work/simulate.log" || fail "apt would not install brelo: $(cat "$work/simulate.log")"
else
  echo "apt has no package lists here: the install is not simulated"
fi

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
id=com.quorvane.Brelo
for path in /usr/bin/brelo /usr/lib/brelo/brelo-pictures.so /etc/xdg/autostart/$id.desktop /usr/share/applications/$id.desktop \
  /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
  /usr/share/icons/hicolor/16x16/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
grep -q '^/usr/share/man/man1/brelo\.1' "$work/contents" || fail "the package lacks the manual page"
# Nothing outside /usr and /etc: a package never writes into a home or /tmp.
grep -v -e '^/$' -e '^/usr/' -e '^/etc/' "$work/contents" && fail "the package installs outside /usr and /etc"

dpkg-deb -e "$deb" "$work/control"
grep -qx "/etc/xdg/autostart/$id.desktop" "$work/control/conffiles" ||
  fail "the autostart entry is not a conffile"
echo "PASS"
