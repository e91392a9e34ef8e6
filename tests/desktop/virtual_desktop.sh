#!/bin/bash
# A virtual X11 desktop for running Brelo: Xvfb, a window manager (openbox)
# and a notification area (trayer).
#
# Sourced by the desktop tests:
#   source virtual_desktop.sh
#   vd_start            # X server (VD_SCREEN, default 1024x768x24) and window
#                       # manager; exports DISPLAY
#   vd_start_tray       # the tray host (more trayer options may follow);
#                       # vd_stop_tray ends it
#   vd_stop             # ends everything started here (also on exit)
# Run by hand:
#   virtual_desktop.sh build/brelo    # a desktop with a tray, then the program
VD_PIDS=()
VD_TRAY_PID=
VD_DIR=

vd_start() {
  VD_DIR=$(mktemp -d)
  # -displayfd picks a free display and tells us which; -noreset keeps the
  # server (and the root window's background) when the last client leaves.
  Xvfb -displayfd 5 -screen 0 "${VD_SCREEN:-1024x768x24}" -noreset -nolisten tcp 5>"$VD_DIR/display" \
    2>"$VD_DIR/xvfb.log" &
  VD_PIDS+=($!)
  for _ in $(seq 100); do
    [ -s "$VD_DIR/display" ] && break
    sleep 0.1
  done
  [ -s "$VD_DIR/display" ] || { echo "Xvfb did not start" >&2; cat "$VD_DIR/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$VD_DIR/display")"
  openbox --sm-disable >"$VD_DIR/openbox.log" 2>&1 &
  VD_PIDS+=($!)
  trap vd_stop EXIT
}

vd_start_tray() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true "$@" \
    >"$VD_DIR/trayer.log" 2>&1 &
  VD_TRAY_PID=$!
}

vd_stop_tray() {
  [ -n "$VD_TRAY_PID" ] || return 0
  kill "$VD_TRAY_PID" 2>/dev/null
  wait "$VD_TRAY_PID" 2>/dev/null
  VD_TRAY_PID=
}

vd_stop() {
  vd_stop_tray
  for ((i = ${#VD_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${VD_PIDS[i]}" 2>/dev/null
    wait "${VD_PIDS[i]}" 2>/dev/null
  done
  VD_PIDS=()
  [ -n "$VD_DIR" ] && rm -rf "$VD_DIR"
  VD_DIR=
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -e
  vd_start
  vd_start_tray
  echo "virtual desktop on DISPLAY=$DISPLAY" >&2
  "$@"
fi
