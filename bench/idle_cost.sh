#!/bin/bash
# Brelo's cost while it idles in the tray: wake-ups (context switches of all
# its threads, from /proc) per second and resident memory, over a window of
# SECONDS (default 60) on a virtual desktop with a tray, after its first pass
# has converted a 6000x4000 picture and set it as the wallpaper.
#   bench/idle_cost.sh path/to/brelo [SECONDS]
set -u
brelo=$1
window=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/desktop/virtual_desktop.sh"
source "$here/../tests/desktop/tray_helpers.sh"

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
trap 'vd_stop; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME/brelo"
convert -size 6000x4000 plasma:fractal -quality 90 "$work/pictures/large.jpg"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s"\n"Rotate Time"=dword:0000000a\n\n# end\n' \
  "$work/pictures" >"$XDG_CONFIG_HOME/brelo/registry.txt"
recorded() { grep -q '"Wallpaper"' "$XDG_CONFIG_HOME/brelo/registry.txt"; }

vd_start || exit 1
vd_start_tray
"$brelo" 2>/dev/null &
pid=$!
wait_for 20 icon_docked || { echo "the icon did not dock" >&2; exit 1; }
wait_for 60 recorded || { echo "the first pass set no wallpaper" >&2; exit 1; }
sleep 2  # the end of the pass is not idle time

switches_by_thread "$pid" >"$work/before"
sleep "$window"
switches_by_thread "$pid" >"$work/after"
switched=$(switches_between "$work/before" "$work/after")
threads=$(ls /proc/"$pid"/task | wc -l)
rss=$(resident_kb "$pid")
kill "$pid"
wait "$pid" 2>/dev/null

awk -v s="$switched" -v w="$window" -v rss="$rss" -v t="$threads" 'BEGIN {
  printf "idle window            %d s\n", w
  printf "threads                %d\n", t
  printf "context switches       %d\n", s
  printf "wake-ups per second    %.3f\n", s / w
  printf "resident memory        %.1f MB\n", rss / 1024
}'
