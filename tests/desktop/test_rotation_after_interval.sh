#!/bin/bash
# Brelo keeps rotating: with "Rotate Time" at 1 minute, the first pass sets a
# wallpaper at once and the next pass sets one again a minute later, not
# before. Each wallpaper set on the root window is a new pixmap, so the
# _XROOTPMAP_ID property tells a new pass even when it picks the same picture.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/virtual_desktop.sh"
source "$here/tray_helpers.sh"

work=$(mktemp -d)
brelo_pid=
cleanup() {
  [ -n "$brelo_pid" ] && kill "$brelo_pid" 2>/dev/null
  vd_stop
  rm -rf "$work"
}
vd_start || fail "no virtual desktop"
trap cleanup EXIT
vd_start_tray

unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME/brelo"
convert -size 64x48 xc:green "$work/pictures/green.jpg" || fail "cannot make the picture"
cat >"$XDG_CONFIG_HOME/brelo/registry.txt" <<STORE
[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]
"Image Directory"="$work/pictures"
"Rotate Time"=dword:00000001
# end
STORE

root_pixmap() { xprop -root _XROOTPMAP_ID 2>/dev/null; }
root_pixmap_is_not() { [ "$(root_pixmap)" != "$1" ]; }

none=$(root_pixmap)
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 30 root_pixmap_is_not "$none" || fail "the first pass set no wallpaper"
first=$(root_pixmap)
first_at=$SECONDS

wait_for 90 root_pixmap_is_not "$first" || fail "no second pass within 90 s"
elapsed=$((SECONDS - first_at))
echo "second pass after about $elapsed s"
[ "$elapsed" -ge 55 ] || fail "the second pass came after $elapsed s, before the minute was up"

kill -TERM "$brelo_pid"
wait_for 10 process_gone "$brelo_pid" || fail "Brelo did not end on SIGTERM"
wait "$brelo_pid"
status=$?
brelo_pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
