#!/bin/bash
# Where no notification area appears within Brelo's wait, the user is told on
# the desktop: with a notification server on the session bus, exactly one
# notification, under Brelo's name, that stays (critical urgency), saying
# what is missing and how to get it on GNOME, the same words as the one line
# on stderr; then status 1. Without a notification server Brelo ends the
# same way, the line on stderr alone.
set -u
# A private session bus for this test alone, ended with it.
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
brelo=$(realpath "$1")
here=$(dirname "$0")
server_program=$(dirname "$brelo")/tests/brelo_notification_server
source "$here/desktop_helpers.sh"

make_work_folder
export QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER
start_virtual_desktop || fail "no virtual desktop"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  work_cleanup
}
trap cleanup EXIT
[ -x "$server_program" ] || fail "the notification server helper is not built: $server_program"

server_says() { grep -q "$1" "$work/server.log"; }
start_server() {
  "$server_program" >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_for 30 server_says '^ready$' || fail "the notification server did not start"
}
stop_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null
  server_pid=
}

# run_without_tray: Brelo on a desktop with no tray; its status, and its
# stderr in $work/brelo.err.
run_without_tray() {
  "$brelo" 2>"$work/brelo.err" &
  brelo_pid=$!
  wait_for 120 process_gone "$brelo_pid" || fail "Brelo did not end without a tray"
  wait "$brelo_pid"
  status=$?
  brelo_pid=
  [ "$status" -eq 1 ] || fail "exit status $status without a tray: $(cat "$work/brelo.err")"
  # Qt's own remark about the runtime folder is not Brelo's.
  grep -v '^QStandardPaths' "$work/brelo.err" >"$work/brelo.lines"
  [ "$(wc -l <"$work/brelo.lines")" -eq 1 ] || fail "not one line on stderr: $(cat "$work/brelo.err")"
  reason=$(sed -n 's/^brelo: //p' "$work/brelo.lines")
  [[ "$reason" == *"notification area"* ]] || fail "no reason on stderr: $(cat "$work/brelo.lines")"
}

# With a notification server.
start_server
run_without_tray
[ "$(grep -c '^notify ' "$work/server.log")" -eq 1 ] ||
  fail "not one notification: $(cat "$work/server.log")"
IFS='|' read -r app summary body urgency timeout < <(sed -n 's/^notify //p' "$work/server.log")
[ "$app" = "Brelo" ] || fail "the notification is not Brelo's: '$app'"
[[ "$summary" == *Brelo* ]] || fail "the summary does not name Brelo: '$summary'"
[ "$body" = "$reason" ] || fail "the notification says '$body', stderr says '$reason'"
for words in "notification area" GNOME AppIndicator gnome-shell-extension-appindicator; do
  [[ "$body" == *"$words"* ]] || fail "the notification does not mention $words: '$body'"
done
[ "$urgency" = "urgency 2" ] || fail "the notification is not critical: $urgency"
echo "notified: $summary: $body"
stop_server

# Without one.
run_without_tray
echo "without a notification server: status 1, stderr: $reason"
echo "PASS"
