#!/bin/bash
# Fifty wallpaper changes of a 1920x1080 picture on a real GNOME Shell (X11),
# each under a name GNOME has never seen: the shell must not keep every
# picture it was handed (8 MB each). Its JavaScript frees the pictures it let
# go of only in its clean-ups, so the first changes raise its memory to a
# level it then keeps: from the 25th change to the 50th it stays within 100 MB. Then Brelos killed in the middle
# of a change: the next Brelo's change leaves the data folder as small as ever.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_gnome_shell
enter_session "$@"
brelo=$(realpath "$1")

start_gnome_shell_x11 "$GNOME_TRAY_EXTENSION"
shell_pid=${DESKTOP_PIDS[-1]}
[ "$(cat "/proc/$shell_pid/comm" 2>/dev/null)" = gnome-shell ] || fail "gnome-shell's process not found"
shell_rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$shell_pid/status"; }

PICTURES=$HOME/0pictures
size=1920x1080
RECORD=$(gnome_wallpaper_record)

# change_shown CHANGE: the record names a new file and the screen shows the
# change's colour.
change_shown() {
  await_record_change "$1" gnome_wallpaper_record
  local want
  want=$(sequence_colour "$1")
  centre_shows() { [ "$(centre_colour)" = "$want" ]; }
  wait_for 60 centre_shows || fail "change $1 is not on the screen: $(pixel 512 384)"
  expect_few_desktop_names
}

put_sequence_picture 0 "$size"
start_sequence_brelo
change_shown 0
# One change every 4 s at the most. Changes back to back (one a second)
# outrun the shell's own clean-ups, which come on its timers: it then held
# 816 MB after 25 changes and still grew; at this pace it levels off.
pace_after() {
  local left=$((4000 - ($(now_ms) - $1)))
  [ "$left" -gt 0 ] && sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
  return 0
}
for ((change = 1; change < 50; change++)); do
  started=$(now_ms)
  put_sequence_picture "$change" "$size"
  settings_ok_by_exported_menu
  change_shown "$change"
  pace_after "$started"
  [ "$change" -eq 4 ] && after_five=$(shell_rss_kb)
  [ "$change" -eq 24 ] && after_25=$(shell_rss_kb)
done
after_fifty=$(shell_rss_kb)
note "gnome-shell's memory: $((after_five / 1024)) MB after 5 changes, $((after_25 / 1024)) MB after 25, $((after_fifty / 1024)) MB after 50"
[ $((after_fifty - after_25)) -le $((100 * 1024)) ] ||
  fail "gnome-shell grew by $(((after_fifty - after_25) / 1024)) MB from 25 to 50 changes"

# A Brelo killed right after OK, somewhere in its change, leaves at most its
# new name beside the two kept; a new one then changes the picture, and the
# folder is back to two desktop names.
for ((round = 0; round < 3; round++, change++)); do
  put_sequence_picture "$change" "$size"
  settings_ok_by_exported_menu
  kill -KILL "$brelo_pid"
  wait "$brelo_pid" 2>/dev/null
  brelo_pid=
  expect_few_desktop_names 3
  ((change++))
  put_sequence_picture "$change" "$size"
  RECORD=$(gnome_wallpaper_record)
  start_sequence_brelo
  change_shown "$change"
done
quit_by_exported_menu
note "PASS"
