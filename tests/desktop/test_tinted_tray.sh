#!/bin/bash
# A tinted, transparent XEmbed tray (trayer with a tint over the wallpaper)
# repaints itself after every wallpaper change, Brelo's own included: Brelo's
# icon shows the tray's current background around its picture, never a
# square of the one before. Checked at the icon's corners against the tray
# just above and below the icon: at the start, after Brelo's change and
# after another program's.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/root_window_helpers.sh"
vd_start || fail "no virtual desktop"
trap work_cleanup EXIT
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
export QT_QPA_PLATFORM=xcb
hsetroot -solid '#c03030' >/dev/null || fail "hsetroot could not set the background"
vd_start_tray --transparent true --tint 0x00ff00 --alpha 128
# The folder stays empty until the tray and the icon have been looked at.
pictures="$work/pictures"
mkdir -p "$pictures" "$work/cwd"
write_settings "$pictures" 00000000

cd "$work/cwd" || fail "no work folder"
before=$(root_pixmap)
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
eval "$(xwininfo -id "$(docked_icon)" | awk '/Absolute upper-left X/ {print "x=" $4}
  /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"

# "TRAY_ABOVE TRAY_BELOW CORNER_TOP_LEFT CORNER_BOTTOM_RIGHT", each "r,g,b".
look() {
  import -window root -depth 8 "$work/screen.ppm" 2>/dev/null || return 1
  local point
  for point in "$((x + w / 2))+$((y - 1))" "$((x + w / 2))+$((y + h))" \
    "$((x + 1))+$((y + 1))" "$((x + w - 2))+$((y + h - 2))"; do
    convert "$work/screen.ppm" -crop "1x1+$point" -depth 8 txt:- | awk -F'[()]' '/^0,0:/ {print $2}'
  done | paste -sd' '
}
tray_colour() { look | cut -d' ' -f1; }
tray_is_not() { [ "$(tray_colour)" != "$1" ]; }
# The tray is one colour above and below the icon, and the icon's corners show it.
icon_on_tray() {
  local seen
  seen=$(look) || return 1
  read -r above below top_left bottom_right <<<"$seen"
  [ "$above" = "$below" ] && [ "$top_left" = "$above" ] && [ "$bottom_right" = "$above" ]
}
# check_after WHAT TRAY_BEFORE: the tray took on a new background, and the icon with it.
check_after() {
  wait_for 60 tray_is_not "$2" || fail "the tray kept $2 after $1"
  if ! wait_for 30 icon_on_tray; then
    fail "after $1, tray above, below, icon corners: $(look)"
  fi
  echo "after $1: tray above, below, icon corners: $(look)"
}

wait_for 30 icon_on_tray || fail "at the start, tray above, below, icon corners: $(look)"
echo "at the start: tray above, below, icon corners: $(look)"

# Brelo's change, set off by OK in the settings dialog once there is a picture.
convert -size 64x48 xc:blue "$pictures/blue.jpg" || fail "cannot make the picture"
tray_before=$(tray_colour)
choose_from_tray_menu 2
await_active "Settings For Brelo"
xdotool key Return
wait_for 60 root_pixmap_is_not "$before" || fail "no wallpaper was set: $(cat "$work/brelo.err")"
check_after "Brelo's wallpaper change" "$tray_before"

# Another program's change.
tray_before=$(tray_colour)
hsetroot -solid '#c0c030' >/dev/null || fail "hsetroot could not set the background"
check_after "another program's wallpaper change" "$tray_before"

end_brelo_with_sigterm
echo "PASS"
