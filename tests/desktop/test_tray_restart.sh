#!/bin/bash
# A tray that restarts, or one that starts a few seconds after Brelo, gets
# the icon; without any tray Brelo ends with one line on stderr and status 1.
set -u
brelo=$1
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

start_virtual_desktop || fail "no virtual desktop"

# No tray at start: Brelo waits, then a tray comes.
"$brelo" 2>"$DESKTOP_LOGS/brelo.err" &
pid=$!
# Once Brelo is on the display (Qt made its first window) it waits for a
# notification area.
brelo_on_display() { list_windows | grep -q ' Qt Selection Owner for brelo$'; }
wait_for 60 brelo_on_display || fail "Brelo did not come up: $(cat "$DESKTOP_LOGS/brelo.err")"
start_tray
wait_for 60 icon_docked || fail "a tray that started late did not get the icon"

# The tray restarts.
stop_tray
wait_for 30 icon_gone || fail "the icon outlived its tray"
start_tray
wait_for 60 icon_docked || fail "a restarted tray did not get the icon back"
kill -0 "$pid" || fail "Brelo ended"
kill "$pid"
wait "$pid"

# No tray at all.
stop_tray
"$brelo" 2>"$DESKTOP_LOGS/brelo.err"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a tray"
lines=$(wc -l <"$DESKTOP_LOGS/brelo.err")
grep -q "notification area" "$DESKTOP_LOGS/brelo.err" || fail "no reason given: $(cat "$DESKTOP_LOGS/brelo.err")"
grep -v "notification area" "$DESKTOP_LOGS/brelo.err" | grep -v '^QStandardPaths' | grep -q . &&
  fail "more than the one line: $(cat "$DESKTOP_LOGS/brelo.err")"
echo "stderr ($lines lines): $(grep 'notification area' "$DESKTOP_LOGS/brelo.err")"
echo "PASS"
