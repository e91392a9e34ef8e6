#!/bin/bash
# Brelo's cost while it idles in the tray: wake-ups (context switches of all
# its threads, from /proc) per second and resident memory, over a window of
# SECONDS (default 60) on a virtual desktop with a tray, after the passes that
# CASE names:
#   one-pass       (default) one pass that converts a 6000x4000 picture;
#   passes:N       N passes over a 4000x3000 picture, each started at once by
#                  OK in the settings dialog (opened from the tray menu);
#   names:N        one pass over a folder of N names (links to one picture).
#   bench/idle_cost.sh path/to/brelo [SECONDS] [CASE]
set -u
brelo=$1
window=${2:-60}
case_name=${3:-one-pass}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/desktop/desktop_helpers.sh"

# "thread-id switches" for each live thread of the process.
switches_by_thread() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches/ {sum += $2}
      END {print tid, sum + 0}' "$task/status" 2>/dev/null
  done
}
# Switches between two readings, thread by thread: a thread that ended in
# between (the image library's workers, say) must not subtract its count.
switches_between() {
  awk 'NR == FNR {before[$1] = $2; next} {sum += $2 - ($1 in before ? before[$1] : 0)}
       END {print sum + 0}' "$1" "$2"
}
resident_kb() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }

work=$(mktemp -d)
trap 'stop_desktop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME/brelo"
bitmap=$XDG_DATA_HOME/brelo/drive_c/windows/zidovarer.bmp

set_minutes() { write_settings "$work/pictures" "$(printf %08x "$1")"; }
recorded() { grep -q '"Wallpaper"' "$XDG_CONFIG_HOME/brelo/registry.txt"; }
bitmap_inode() { stat -c %i "$bitmap" 2>/dev/null; }

# Right click on the icon, "Settings...", Enter: OK starts a pass at once.
press_ok_in_settings() {
  choose_from_tray_menu 2
  await_active "Settings For Brelo"
  xdotool key Return
  wait_for 60 window_gone "Settings For Brelo"
}

case $case_name in
  one-pass)
    convert -size 6000x4000 plasma:fractal -quality 90 "$work/pictures/large.jpg"
    set_minutes 10
    ;;
  passes:*)
    passes=${case_name#passes:}
    convert -size 4000x3000 plasma:fractal -quality 90 "$work/pictures/photo.jpg"
    set_minutes 10
    ;;
  names:*)
    names=${case_name#names:}
    convert -size 1920x1080 plasma:fractal -quality 90 "$work/photo.jpg"
    perl -e 'my ($root, $target, $n) = @ARGV; my $per = 1000;
      for (my $i = 0; $i < $n; $i++) {
        my $dir = "$root/folder" . int($i / $per);
        mkdir $dir if $i % $per == 0;
        symlink($target, "$dir/holiday-picture-$i.jpg") or die "symlink: $!";
      }' "$work/pictures" "$work/photo.jpg" "$names" || exit 1
    set_minutes 10
    ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac

start_virtual_desktop || exit 1
# start_virtual_desktop sets its own EXIT trap; the work folder (a million links, say) must go too.
trap 'stop_desktop; rm -rf "$work"' EXIT
start_tray
"$brelo" 2>/dev/null &
pid=$!
wait_for 20 icon_docked || { echo "the icon did not dock" >&2; exit 1; }
case $case_name in
  passes:*)
    wait_for 120 recorded || { echo "the first pass set no wallpaper" >&2; exit 1; }
    changed() { [ "$(bitmap_inode)" != "$before" ]; }
    for ((pass = 0; pass < passes; pass++)); do
      before=$(bitmap_inode)
      press_ok_in_settings || { echo "could not press OK in the settings dialog" >&2; exit 1; }
      wait_for 60 changed || { echo "OK started no pass" >&2; exit 1; }
    done
    ;;
  *)
    wait_for 600 recorded || { echo "the first pass set no wallpaper" >&2; exit 1; }
    ;;
esac
sleep 2  # the end of the pass is not idle time

switches_by_thread "$pid" >"$work/before"
sleep "$window"
switches_by_thread "$pid" >"$work/after"
switched=$(switches_between "$work/before" "$work/after")
threads=$(ls /proc/"$pid"/task | wc -l)
rss=$(resident_kb "$pid")
kill "$pid"
wait "$pid" 2>/dev/null

awk -v s="$switched" -v w="$window" -v rss="$rss" -v t="$threads" -v c="$case_name" 'BEGIN {
  printf "case                   %s\n", c
  printf "idle window            %d s\n", w
  printf "threads                %d\n", t
  printf "context switches       %d\n", s
  printf "wake-ups per second    %.3f\n", s / w
  printf "resident memory        %.1f MB\n", rss / 1024
}'
