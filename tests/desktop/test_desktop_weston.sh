#!/bin/bash
# weston, headless: a Wayland compositor Brelo does not know by name and that
# offers no layer-shell protocol. Brelo says once that it found weston and
# knows no way to set its wallpaper, starts no swaybg although one is
# installed, and keeps running with its item and its menu. weston has no
# notification area of its own and Brelo without one ends after its wait: the
# test's StatusNotifierWatcher is the session's. Quit in the item's exported
# menu ends Brelo with status 0.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop weston weston swaybg dbus-send gdbus convert
SESSION_SHOTS=$(dirname "$brelo")/desktop-screenshots enter_session "$brelo"

# ---- the desktop ---------------------------------------------------------------
export XDG_SESSION_TYPE=wayland
spawn weston weston --backend=headless-backend.so --socket=wayland-1 --width=1024 --height=768 --idle-time=0
weston_pid=${DESKTOP_PIDS[-1]}
wait_for 60 wayland_up || fail "weston did not start"
export WAYLAND_DISPLAY=$(wayland_socket)
spawn watcher "$DESKTOP_TOOLS/brelo_status_notifier_watcher"
wait_for 30 watcher_up || fail "the notification area did not come up"

# ---- Brelo: the message, no swaybg, the item ----------------------------------------
use_picture red
spawn brelo "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
unknown='brelo: weston found, but Brelo knows no way to set its wallpaper; the wallpaper cannot be set'
said_unknown() { grep -qxF "$unknown" "$DESKTOP_LOGS/brelo.log"; }
wait_for 60 said_unknown || fail "Brelo did not name weston: $(cat "$DESKTOP_LOGS/brelo.log")"
wait_for 30 item_registered || fail "Brelo's item did not show"
[ -z "$(swaybg_pids)" ] || fail "a swaybg runs on a compositor without layer-shell: $(describe_swaybg)"

expect_exported_menu
kill -0 "$brelo_pid" || fail "Brelo ended"
[ "$(grep -cxF "$unknown" "$DESKTOP_LOGS/brelo.log")" -eq 1 ] || fail "the line was said more than once"
kill -0 "$weston_pid" || fail "weston ended"

click_exported_entry Quit || fail "the Quit entry could not be clicked"
expect_brelo_exit 0 Quit
grep "brelo:" "$DESKTOP_LOGS/brelo.log" | grep -vxF "$unknown" && fail "Brelo said more: $(cat "$DESKTOP_LOGS/brelo.log")"
echo "PASS"
