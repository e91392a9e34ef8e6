#!/bin/bash
# When the X server goes away under it, Brelo ends at once with status 1 and
# says that its display connection broke, even while its worker is converting
# a large picture: no crash on the way out. What else Qt prints on the way
# (a warning that shared memory could not be had, on a machine short of it)
# is Qt's business; only a sign of a crash fails the test.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

# ended_by_loss STATUS STDERR_FILE: Brelo ended the way a lost display ends
# it: status 1 (an abort or a fault ends with 128 + its signal), the line that
# says the connection broke, no fatal message from Qt and no word of a crash
# from the C++ or C library.
ended_by_loss() {
  local status=$1 err=$2
  [ "$status" -eq 1 ] || { echo "exit status $status" >&2; return 1; }
  grep -q '^warning: The X11 connection broke' "$err" ||
    { echo "no line saying the display was lost" >&2; return 1; }
  ! grep -Eiq '^fatal:|abort|core dump|terminate called|segmentation fault|double free|corrupt' "$err" ||
    { echo "a crash on the way out" >&2; return 1; }
}

make_work_folder
export QT_QPA_PLATFORM=xcb
# Each of Qt's messages starts with its kind, so a fatal one is known as such.
export QT_MESSAGE_PATTERN='%{type}: %{message}'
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
  ended_by_loss "$status" "$work/brelo.err" || fail "round $round: $(cat "$work/brelo.err")"
  echo "round $round: status 1, stderr: $(cat "$work/brelo.err")"
done
echo "PASS"
