#!/bin/bash
# When the X server goes away under it, Brelo ends at once with status 1 and
# one line on stderr, even while its worker is converting a large picture:
# no crash on the way out.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

make_work_folder
export QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p "$work/pictures"
convert -size 6000x4000 gradient:red-blue "$work/pictures/large.jpg" || fail "cannot make the picture"
# Rotate every minute so the worker is busy again soon after the first pass.
write_settings "$work/pictures" 00000001

for round in 1 2; do
  start_virtual_desktop || fail "no virtual desktop"
  trap work_cleanup EXIT
  start_tray
  "$brelo" 2>"$work/brelo.err" &
  brelo_pid=$!
  wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
  # Round 1 pulls the display while the first pass converts; round 2 once it is idle.
  [ "$round" -eq 2 ] && wait_for 120 test -e "$XDG_DATA_HOME/brelo/drive_c/windows/zidovarer.bmp"
  kill -KILL "$XVFB_PID"  # the X server, gone without a goodbye
  wait_for 30 process_gone "$brelo_pid" || fail "Brelo outlived its display"
  wait "$brelo_pid"
  status=$?
  brelo_pid=
  stop_desktop
  [ "$status" -eq 1 ] || fail "round $round: exit status $status: $(cat "$work/brelo.err")"
  lines=$(grep -v '^QStandardPaths' "$work/brelo.err" | grep -c .)
  [ "$lines" -eq 1 ] || fail "round $round: $lines lines on stderr: $(cat "$work/brelo.err")"
  echo "round $round: status 1, stderr: $(cat "$work/brelo.err")"
done
echo "PASS"
