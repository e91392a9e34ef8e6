#!/bin/bash
# Brelo on a plain X11 desktop (window manager and tray, no desktop shell):
# it starts hidden with its icon in the tray, its first pass puts one of two
# pictures of very different colours on the root window at once, the
# wallpaper is recorded in the settings store, and SIGTERM ends Brelo
# cleanly with the icon gone and the background kept. Started again, Brelo
# picks afresh each time, so the other picture shows within a few starts.
#
# A stored rotate time of 0 means the default 10 minutes, so one run makes
# one pass here; each start is a new random choice.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_root_window_desktop
pictures="$work/pictures"
mkdir -p "$pictures" "$work/cwd"
convert -size 64x48 xc:red "$pictures/red.jpg" || fail "cannot make the red picture"
convert -size 64x48 xc:blue "$pictures/blue.jpg" || fail "cannot make the blue picture"
write_settings "$pictures" 00000000

# The colour of the root window's centre: red, blue or other.
centre_colour() { colour_at 512 384; }
cd "$work/cwd" || fail "no work folder"
# Starts Brelo and waits until its icon docks and its first pass replaced the
# root window's pixmap; sets brelo_pid.
start_brelo_and_await_first_pass() {
  local before
  before=$(root_pixmap)
  "$brelo" 2>"$work/brelo.err" &
  brelo_pid=$!
  wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
  wait_for 60 root_pixmap_is_not "$before" || fail "no wallpaper was set: $(cat "$work/brelo.err")"
}

start_brelo_and_await_first_pass
first=$(centre_colour)
case "$first" in red | blue) ;; *) fail "the background shows $first, not a picture" ;; esac
echo "first background: $first"

# The wallpaper is recorded where the desktop settings keep it.
store=$(cat "$XDG_CONFIG_HOME/brelo/registry.txt")
[[ "$store" == *'[HKEY_CURRENT_USER\Control Panel\Desktop]'* ]] ||
  fail "no Control Panel\\Desktop key in the store: $store"
grep -q '^"Wallpaper"=".*zidovarer\.bmp"$' "$XDG_CONFIG_HOME/brelo/registry.txt" ||
  fail "no Wallpaper value in the store: $store"
[[ "$store" == *'"Image Directory"="'"$pictures"'"'* ]] || fail "the settings were lost: $store"

# Started hidden: the only visible window called Brelo is the docked icon.
icon=$(docked_icon)
for window in $(find_windows title Brelo); do
  [ "$window" -eq "$icon" ] || fail "a window titled Brelo is shown: $window"
done

end_brelo_with_sigterm
wait_for 30 icon_gone || fail "the icon stayed in the tray"
[ "$(centre_colour)" = "$first" ] || fail "the background went away with Brelo"

# Each start picks at random: the other picture shows within a few starts
# (all 24 giving the same one has a chance of 1 in 8 million).
[ "$first" = red ] && other=blue || other=red
for ((start = 2; start <= 24; start++)); do
  start_brelo_and_await_first_pass
  colour=$(centre_colour)
  end_brelo_with_sigterm
  [ "$colour" = "$other" ] && break
  [ "$colour" = "$first" ] || fail "start $start: the background shows $colour, not a picture"
done
[ "$colour" = "$other" ] || fail "24 starts all showed $first"
echo "start $start showed $other"
echo "PASS"
