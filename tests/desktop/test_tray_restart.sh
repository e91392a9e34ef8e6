#!/bin/bash
# A tray that restarts, or one that starts a few seconds after Brelo, gets
# the icon; without any tray Brelo ends with one line on stderr and status 1.
set -u
brelo=$1
here=$(dirname "$0")
source "$here/virtual_desktop.sh"
source "$here/tray_helpers.sh"

vd_start || fail "no virtual desktop"

# No tray at start: Brelo waits, then a tray comes.
"$brelo" 2>"$VD_DIR/brelo.err" &
pid=$!
# Once Brelo is on the display (Qt made its first window) it waits for a
# notification area.
brelo_on_display() { xwininfo -root -children 2>/dev/null | grep -q 'Qt Selection Owner for brelo'; }
wait_for 60 brelo_on_display || fail "Brelo did not come up: $(cat "$VD_DIR/brelo.err")"
vd_start_tray
wait_for 60 icon_docked || fail "a tray that started late did not get the icon"

# The tray restarts.
vd_stop_tray
wait_for 30 icon_gone || fail "the icon outlived its tray"
vd_start_tray
wait_for 60 icon_docked || fail "a restarted tray did not get the icon back"
kill -0 "$pid" || fail "Brelo ended"
kill "$pid"
wait "$pid"

# No tray at all.
vd_stop_tray
"$brelo" 2>"$VD_DIR/brelo.err"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a tray"
lines=$(wc -l <"$VD_DIR/brelo.err")
grep -q "notification area" "$VD_DIR/brelo.err" || fail "no reason given: $(cat "$VD_DIR/brelo.err")"
grep -v "notification area" "$VD_DIR/brelo.err" | grep -v '^QStandardPaths' | grep -q . &&
  fail "more than the one line: $(cat "$VD_DIR/brelo.err")"
echo "stderr ($lines lines): $(grep 'notification area' "$VD_DIR/brelo.err")"
echo "PASS"
