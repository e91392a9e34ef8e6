#!/bin/bash
# A WAYLAND_DISPLAY left behind by a compositor that is gone: with an X
# display Brelo runs there (its icon docks in the X tray); without one it
# prints one line and ends with status 1, never Qt's abort (status 134).
set -u
brelo=$1
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

make_work_folder
trap work_cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
# A socket file nobody listens on is what a crashed compositor leaves; a plain
# file and a missing name stand in for it here.
echo "left behind" >"$XDG_RUNTIME_DIR/wayland-stale"

# run_to_end SECONDS COMMAND...: the status of COMMAND, or fails if it runs on.
run_to_end() {
  local limit=$1 pid
  shift
  "$@" 2>"$work/stderr" &
  pid=$!
  wait_for "$limit" process_gone "$pid" || { kill "$pid"; fail "Brelo did not end: $*"; }
  wait "$pid"
}

for display in wayland-stale wayland-missing; do
  for session_type in "" wayland; do
    run_to_end 30 env WAYLAND_DISPLAY=$display XDG_SESSION_TYPE=$session_type "$brelo"
    status=$?
    what="WAYLAND_DISPLAY=$display XDG_SESSION_TYPE=$session_type"
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$what: not one line: $(cat "$work/stderr")"
    grep -q "^brelo: cannot reach the Wayland display \"$display\"" "$work/stderr" ||
      fail "$what: the line does not say why: $(cat "$work/stderr")"
  done
done

# With an X display next to the stale one, Brelo runs on X11.
start_virtual_desktop || fail "no virtual desktop"
trap work_cleanup EXIT
start_tray
WAYLAND_DISPLAY=wayland-stale XDG_SESSION_TYPE=wayland "$brelo" 2>"$work/stderr" &
brelo_pid=$!
wait_for 30 icon_docked || fail "the icon did not dock on X11: $(cat "$work/stderr")"
kill -TERM "$brelo_pid"
wait_for 20 process_gone "$brelo_pid" || fail "Brelo did not end on SIGTERM"
wait "$brelo_pid"
status=$?
brelo_pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM: $(cat "$work/stderr")"
echo "PASS"
