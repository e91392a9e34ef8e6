#!/bin/bash
# Brelo keeps rotating: with "Rotate Time" at 1 minute, the first pass sets a
# wallpaper at once and the next pass sets one again a minute later, not
# before. Each wallpaper set on the root window is a new pixmap, so the
# _XROOTPMAP_ID property tells a new pass even when it picks the same picture.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_root_window_desktop
mkdir -p "$work/pictures"
convert -size 64x48 xc:green "$work/pictures/green.jpg" || fail "cannot make the picture"
write_settings "$work/pictures" 00000001

none=$(root_pixmap)
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 120 root_pixmap_is_not "$none" || fail "the first pass set no wallpaper"
first=$(root_pixmap)
first_at=$SECONDS

wait_for 150 root_pixmap_is_not "$first" || fail "no second pass within 150 s"
elapsed=$((SECONDS - first_at))
echo "second pass after about $elapsed s"
[ "$elapsed" -ge 55 ] || fail "the second pass came after $elapsed s, before the minute was up"

end_brelo_with_sigterm
echo "PASS"
