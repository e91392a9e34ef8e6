#!/bin/bash
# Two monitors side by side on one root window (3840 × 1080, set with
# `xrandr --setmonitor` as users split a screen): Brelo covers each monitor
# with the whole picture, scaled to cover and centred, as `feh --bg-fill`
# does. The picture's left half is red, its right half blue, with a green
# square at its centre: each monitor shows green at its centre, red a quarter
# across and blue three quarters across, and feh's pixels are Brelo's.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
SCREEN_WIDTH=3840
SCREEN_HEIGHT=1080
make_work_folder
start_root_window_desktop
xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null || fail "cannot set the left monitor"
xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null ||
  fail "cannot set the right monitor"
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "monitors: $(xrandr --listmonitors)"

pictures="$work/pictures"
mkdir -p "$pictures" "$work/cwd"
convert -size 800x900 xc:red -size 800x900 xc:blue +append \
  -fill lime -draw "rectangle 740,390 860,510" "$pictures/halves.jpg" || fail "cannot make the picture"
write_settings "$pictures" 00000000

# Across both monitors: a quarter, the middle and three quarters of each.
points=(480 960 1440 2400 2880 3360)
# The colour at each point, at half height: red, green, blue or other.
colours_across() {
  import -window root -depth 8 "$work/root.ppm" 2>/dev/null || return 1
  local x
  for x in "${points[@]}"; do
    convert "$work/root.ppm" -crop "1x1+$x+540" -depth 8 txt:- | awk -F'[(),]' '
      /^0,0:/ { r = $3 + 0; g = $4 + 0; b = $5 + 0
                if (r > 200 && g < 60 && b < 60) print "red"
                else if (g > 200 && r < 60 && b < 60) print "green"
                else if (b > 200 && r < 60 && g < 60) print "blue"
                else print "other(" r "," g "," b ")" }'
  done | paste -sd' '
}
expected="red green blue red green blue"

feh --bg-fill "$pictures/halves.jpg" || fail "feh could not set the background"
by_feh=$(colours_across)
echo "feh --bg-fill: $by_feh"
[ "$by_feh" = "$expected" ] || fail "feh shows $by_feh, not $expected: the test's monitors are wrong"

cd "$work/cwd" || fail "no work folder"
before=$(root_pixmap)
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
wait_for 60 root_pixmap_is_not "$before" || fail "no wallpaper was set: $(cat "$work/brelo.err")"
by_brelo=$(colours_across)
echo "Brelo:         $by_brelo"
[ "$by_brelo" = "$by_feh" ] || fail "Brelo shows $by_brelo where feh shows $by_feh"
end_brelo_with_sigterm
echo "PASS"
