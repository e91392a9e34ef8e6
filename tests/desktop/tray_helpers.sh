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

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# True while another client holds the keyboard, as an open popup menu does.
keyboard_grabbed() { "$(dirname "$brelo")/tests/brelo_keyboard_grabbed"; }

# The window of Brelo's open pop-up menu.
tray_menu_open() { xdotool search --onlyvisible --class brelo 2>/dev/null | grep -q .; }

# choose_from_tray_menu DOWNS: right click on the docked icon, then DOWNS
# presses of Down and Return. Keys typed before the menu holds the keyboard
# go to whichever window had the focus, so wait for the grab, not just for
# the menu window to map.
choose_from_tray_menu() {
  xdotool mousemove --window "$(docked_icon)" 5 5 click 3
  wait_for 30 tray_menu_open || fail "no menu after the right click"
  wait_for 30 keyboard_grabbed || fail "the menu never took the keyboard"
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# A visible window whose title is exactly $1.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
window_shown() { [ -n "$(window_named "$1")" ]; }
window_not_shown() { ! window_shown "$1"; }

# True when the window titled $1 has the keyboard focus.
window_active() {
  local window
  window=$(window_named "$1")
  [ -n "$window" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}
# await_active TITLE: waits until the window titled TITLE is shown and has the
# keyboard focus, asking the window manager for it, so typed keys reach it.
await_active() {
  wait_for 60 window_shown "$1" || fail "no window titled '$1'"
  local deadline=$((SECONDS + 60))
  until window_active "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && fail "'$1' never got the keyboard"
    xdotool windowactivate "$(window_named "$1")" 2>/dev/null
    sleep 0.2
  done
}
