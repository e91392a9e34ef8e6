#!/bin/bash
# A tinted, transparent XEmbed tray (trayer with a tint over the wallpaper)
# repaints itself after every wallpaper change, Brelo's own included: Brelo's
# icon shows the tray's current background around its picture, never a
# square of the one before. Checked at the icon's corners against the tray
# just above and below the icon: at the start, after Brelo's change and
# after another program's.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_virtual_desktop || fail "no virtual desktop"
trap work_cleanup EXIT
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
export QT_QPA_PLATFORM=xcb
hsetroot -solid '#c03030' >/dev/null || fail "hsetroot could not set the background"
start_tray --transparent true --tint 0x00ff00 --alpha 128
# The folder stays empty until the tray and the icon have been looked at.
pictures="$work/pictures"
mkdir -p "$pictures" "$work/cwd"
write_settings "$pictures" 00000000

cd "$work/cwd" || fail "no work folder"
before=$(root_pixmap)
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"

# "TRAY_ABOVE TRAY_BELOW CORNER_TOP_LEFT CORNER_BOTTOM_RIGHT", each "r,g,b".
# The icon's place is read each time: the tray moves it as it settles.
look() {
  local x y w h point
  eval "$(xwininfo -id "$(docked_icon)" 2>/dev/null | awk '/Absolute upper-left X/ {print "x=" $4}
    /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
  [ -n "${h:-}" ] || return 1
  import -window root -depth 8 "$work/screen.ppm" 2>/dev/null || return 1
  for point in "$((x + w / 2))+$((y - 1))" "$((x + w / 2))+$((y + h))" \
    "$((x + 1))+$((y + 1))" "$((x + w - 2))+$((y + h - 2))"; do
    convert "$work/screen.ppm" -crop "1x1+$point" -depth 8 txt:- 2>/dev/null | awk -F'[()]' '/^0,0:/ {print $2}'
  done | paste -sd' '
}
# icon_on_tray [OLD_TRAY]: the tray is one colour above and below the icon
# (not OLD_TRAY, where given), and the icon's corners show it; sets `tray`
# to that colour.
icon_on_tray() {
  local seen above below top_left bottom_right
  seen=$(look) || return 1
  read -r above below top_left bottom_right <<<"$seen"
  # A point off the screen reads as a fourth, transparent channel.
  [[ "$above" =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || return 1
  [ "$above" != "${1:-}" ] && [ "$above" = "$below" ] && [ "$top_left" = "$above" ] &&
    [ "$bottom_right" = "$above" ] && tray=$above
}
# check_after WHAT OLD_TRAY: the tray took on a new background, and the icon with it.
check_after() {
  if ! wait_for 60 icon_on_tray "$2"; then
    fail "after $1 (tray before: $2), tray above, below, icon corners: $(look)"
  fi
  echo "after $1: tray above, below, icon corners: $(look)"
}

wait_for 30 icon_on_tray || fail "at the start, tray above, below, icon corners: $(look)"
echo "at the start: tray above, below, icon corners: $(look)"

# Brelo's change, set off by OK in the settings dialog once there is a picture.
convert -size 64x48 xc:blue "$pictures/blue.jpg" || fail "cannot make the picture"
tray_before=$tray
choose_from_tray_menu 2
await_active "Settings For Brelo"
xdotool key Return
wait_for 60 root_pixmap_is_not "$before" || fail "no wallpaper was set: $(cat "$work/brelo.err")"
check_after "Brelo's wallpaper change" "$tray_before"

# Another program's change.
tray_before=$tray
hsetroot -solid '#c0c030' >/dev/null || fail "hsetroot could not set the background"
check_after "another program's wallpaper change" "$tray_before"

end_brelo_with_sigterm
echo "PASS"
