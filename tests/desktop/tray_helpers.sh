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

# How many windows of Brelo's icons the tray's panel holds.
docked_icons() {
  xwininfo -root -tree 2>/dev/null | awk '/"panel": \("panel" "trayer"\)/ {inpanel=1; next}
    inpanel && /"Brelo": \("brelo" "Brelo"\)/ {count++} END {print count + 0}'
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# True while another client holds the keyboard, as an open popup menu does.
keyboard_grabbed() { "$(dirname "$brelo")/tests/brelo_keyboard_grabbed"; }

# Brelo's visible windows, one id a line. Brelo always has one (the icon's
# own), so "a visible brelo window" does not tell that the menu is open.
visible_brelo_windows() { xdotool search --onlyvisible --class brelo 2>/dev/null | sort; }
# new_brelo_window BEFORE: a visible Brelo window that is not in BEFORE.
new_brelo_window() { comm -13 <(echo "$1") <(visible_brelo_windows) | head -n1; }
brelo_window_added() { [ -n "$(new_brelo_window "$1")" ]; }

# open_tray_menu: right click on the docked icon, and wait until the menu
# shows and holds the keyboard (keys typed before the grab go to whichever
# window had the focus). Sets TRAY_MENU to the menu's window.
open_tray_menu() {
  local before
  before=$(visible_brelo_windows)
  xdotool mousemove --window "$(docked_icon)" 5 5 click 3
  wait_for 30 brelo_window_added "$before" || fail "no menu after the right click"
  TRAY_MENU=$(new_brelo_window "$before")
  wait_for 30 keyboard_grabbed || fail "the menu never took the keyboard"
}

# choose_from_tray_menu DOWNS: opens the menu, then DOWNS presses of Down and Return.
choose_from_tray_menu() {
  open_tray_menu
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

# Sends SIGTERM to Brelo and checks that it ends with status 0.
end_brelo_with_sigterm() {
  kill -TERM "$brelo_pid"
  wait_for 30 process_gone "$brelo_pid" || fail "Brelo did not end on SIGTERM"
  wait "$brelo_pid"
  local status=$?
  brelo_pid=
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}

# ---- A test's own folders and settings --------------------------------------

# make_work_folder: `work`, a new folder holding the home and XDG folders the
# test exports, so nothing reaches the real user's (nor another test's Brelo,
# which the runtime folder's lock would stop); `brelo_pid` empty.
make_work_folder() {
  work=$(mktemp -d)
  brelo_pid=
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/brelo"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# work_cleanup: for `trap work_cleanup EXIT` (after vd_start, which sets its
# own): ends a Brelo left running, the virtual desktop and the work folder.
work_cleanup() {
  [ -n "${brelo_pid:-}" ] && kill -KILL "$brelo_pid" 2>/dev/null
  vd_stop
  rm -rf "$work"
}

# write_settings FOLDER MINUTES_HEX: the settings store Brelo reads at start.
write_settings() {
  printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s"\n"Rotate Time"=dword:%s\n# end\n' \
    "$1" "$2" >"$XDG_CONFIG_HOME/brelo/registry.txt"
}

# ---- Whole desktops, installed only when wanted -----------------------------

skip_test() {
  echo "SKIPPED: $*"
  exit 77
}

# require_desktop NAME COMMAND...: skips the test unless whole desktops are
# wanted (CI=true or BRELO_DESKTOPS=1) and every COMMAND is installed (a
# COMMAND that starts with / is a file or folder that must exist). In CI a
# missing command is a broken install step, so it fails there instead of
# hiding behind a skip.
require_desktop() {
  local name=$1 missing=() command
  shift
  if [ "${CI:-}" != "true" ] && [ "${BRELO_DESKTOPS:-}" != "1" ]; then
    skip_test "$name is installed and tested only with CI=true or BRELO_DESKTOPS=1 (./test.sh then installs it)"
  fi
  for command in "$@"; do
    if [[ "$command" == /* ]]; then
      [ -e "$command" ] || missing+=("$command")
    else
      command -v "$command" >/dev/null || missing+=("$command")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${CI:-}" = "true" ] && fail "$name is not installed (missing: ${missing[*]})"
  skip_test "$name is not installed (missing: ${missing[*]}); ./test.sh with BRELO_DESKTOPS=1 installs it"
}
