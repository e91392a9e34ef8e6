#!/bin/bash
# cmake --install lays out the program with its menu and autostart entries,
# theme icons, metainfo and manual page, and each passes its validator. The
# installed program, run from its prefix, loads its module and converts a
# picture with it, whatever the build type.
set -u
build=$(realpath "$1")
# The desktop tests' helpers, and the programs they use, built beside the tests.
DESKTOP_TOOLS=$build/tests
source "$(dirname "$0")/../desktop/desktop_helpers.sh"
make_work_folder
trap work_cleanup EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"

id=com.quorvane.Brelo
# The picture conversion's module, in the library folder this build installs to.
module=$(cd "$prefix" && find . -path '*/brelo/brelo-pictures.so' | sed 's|^\./||')
[ -n "$module" ] || fail "no brelo-pictures.so below $prefix"
expected=(
  bin/brelo
  "$module"
  etc/xdg/autostart/$id.desktop
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/man/man1/brelo.1.gz
  share/icons/hicolor/scalable/apps/$id.svg
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/installed" || fail "the install tree differs from the list above"
[ -x "$prefix/bin/brelo" ] || fail "bin/brelo is not executable"

# Run from its prefix, where no module lies beside it, the program finds the
# installed one: the module is mapped from there, and the picture it
# converted shows on a virtual desktop.
start_root_window_desktop
make_pictures
brelo="$prefix/bin/brelo"
start_brelo "$PICTURES"
wait_for 60 screen_shows red ||
  fail "the installed program showed no picture: $(cat "$work/brelo.err")"
grep -qF " $(realpath "$prefix/$module")" "/proc/$brelo_pid/maps" ||
  fail "the installed program did not load $module: $(cat "$work/brelo.err")"
end_brelo_with_sigterm
stop_desktop

# Each PNG is the size its folder says, with a transparent corner.
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
  [ "$(convert "$png" -format '%[fx:p{0,0}.a]' info:)" = "0" ] || fail "$png has no transparent corner"
done

for entry in share/applications/$id.desktop etc/xdg/autostart/$id.desktop; do
  desktop-file-validate "$prefix/$entry" >"$work/validate.log" 2>&1 ||
    fail "$entry: $(cat "$work/validate.log")"
  # Hints are not failures to desktop-file-validate, but they are to us.
  [ -s "$work/validate.log" ] && fail "$entry: $(cat "$work/validate.log")"
  value() { sed -n "s/^$1=//p" "$prefix/$entry"; }
  [ "$(value Name)" = "Brelo" ] || fail "$entry: Name is '$(value Name)'"
  [ "$(value Exec)" = "brelo" ] || fail "$entry: Exec is '$(value Exec)'"
  [ "$(value Icon)" = "$id" ] || fail "$entry: Icon is '$(value Icon)'"
  [ -n "$(value Comment)" ] || fail "$entry: no Comment"
done
# Sessions skip the autostart entry once the program is gone (removed, not purged).
grep -qx 'TryExec=brelo' "$prefix/etc/xdg/autostart/$id.desktop" ||
  fail "the autostart entry has no TryExec=brelo"
# LXQt's session starts it once a tray is there. No X-GNOME-Autostart-Phase:
# systemd's autostart generator, which starts Plasma's autostart entries,
# skips every entry that has one.
grep -qx 'X-LXQt-Need-Tray=true' "$prefix/etc/xdg/autostart/$id.desktop" ||
  fail "the autostart entry does not ask LXQt for a tray first"
grep -q '^X-GNOME-Autostart-Phase=' "$prefix/etc/xdg/autostart/$id.desktop" &&
  fail "the autostart entry names a GNOME start-up phase, so systemd would never start it"
grep -qx 'Categories=Settings;DesktopSettings;' "$prefix/share/applications/$id.desktop" ||
  fail "the menu entry is not in the desktop settings"

appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/metainfo.log" 2>&1 ||
  fail "metainfo: $(cat "$work/metainfo.log")"
for screenshot in tray-menu settings-dialog folder-browser about-box; do
  grep -q "/$screenshot.png</image>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo lacks the screenshot $screenshot"
done
grep -q '<release version="1.2"' "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "metainfo lacks release 1.2"

# The manual page renders without a complaint and has its sections.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/brelo.1.gz" \
  >"$work/man.txt" 2>"$work/man.err" || fail "man failed: $(cat "$work/man.err")"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT SIGNALS "EXIT STATUS"; do
  grep -qx "$section" "$work/man.txt" || fail "the manual page has no $section section"
done

# With the usual prefix the autostart entry goes to the system's /etc.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install-usr.log" 2>&1 ||
  fail "install with prefix /usr failed: $(cat "$work/install-usr.log")"
[ -f "$work/root/etc/xdg/autostart/$id.desktop" ] ||
  fail "with prefix /usr the autostart entry is not in /etc/xdg/autostart"
[ -f "$work/root/usr/bin/brelo" ] || fail "with prefix /usr the program is not in /usr/bin"
echo "PASS"
