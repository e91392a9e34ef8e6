#!/bin/bash
# Helpers shared by the tray desktop tests: waiting for what a person would
# see, with a watchdog instead of fixed sleeps.

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or time runs out.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# The window of Brelo's icon, docked inside the tray's panel.
docked_icon() {
  xwininfo -root -tree 2>/dev/null | awk '/"panel": \("panel" "trayer"\)/ {inpanel=1; next}
    inpanel && /"Brelo": \("brelo" "Brelo"\)/ {print $1; found=1; exit} END {exit !found}'
}

icon_docked() { docked_icon >/dev/null; }
icon_gone() { ! icon_docked; }

process_gone() { ! kill -0 "$1" 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
