#!/bin/bash
# The StatusNotifierWatcher's owner as Brelo meets it, on a session bus of the
# test's own with the project's watcher and no XEmbed tray:
# - a watcher that owns its name but answers nothing for 15 s (kded5 over a
#   new home does so): Brelo waits for it, past its ten seconds, and its item
#   registers once the watcher answers; Brelo keeps running;
# - the watcher's owner changes, by a restart (the name free for a moment) and
#   by a new watcher taking the name over: each time Brelo's item registers
#   with the new owner within 5 s of its taking the name.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_private_bus "$@"
brelo=$(realpath "$1")
watcher_program=$DESKTOP_TOOLS/brelo_status_notifier_watcher

make_work_folder
export QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER
start_virtual_desktop || fail "no virtual desktop"
watcher_pids=()
cleanup() {
  local pid
  for pid in "${watcher_pids[@]}"; do kill "$pid" 2>/dev/null; done
  work_cleanup
}
trap cleanup EXIT
[ -x "$watcher_program" ] || fail "the watcher helper is not built: $watcher_program"

says() { grep -q "$2" "$work/$1"; }

# start_watcher LOG OPTION...: a watcher, its lines in $work/LOG, once it owns
# the name; TAKEN_AT is then, in milliseconds.
start_watcher() {
  local log=$1
  shift
  "$watcher_program" "$@" >"$work/$log" 2>&1 &
  watcher_pids+=($!)
  wait_for 30 says "$log" '^ready$' || fail "the watcher did not take its name: $(cat "$work/$log")"
  TAKEN_AT=$(now_ms)
}

# brelo_registered_with LOG: the watcher of LOG took an item of Brelo's
# process (named by its connection, or by a name it owns).
brelo_registered_with() {
  local service pid
  for service in $(sed -n 's/^registered \([^ ]*\) .*/\1/p' "$work/$1"); do
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$service" 2>/dev/null |
      grep -o '[0-9]\+' | tail -n1)
    [ "$pid" = "$brelo_pid" ] && return 0
  done
  return 1
}
brelo_running() { kill -0 "$brelo_pid" 2>/dev/null || fail "Brelo ended: $(cat "$work/brelo.err")"; }

# A watcher that answers late.
start_watcher late.log --busy 15
"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 120 brelo_registered_with late.log ||
  fail "no item registered with a watcher that answered late: $(cat "$work/brelo.err")"
says late.log '^answering$' || fail "the item registered before the watcher answered"
note "registered $((($(now_ms) - TAKEN_AT) / 1000)) s after the watcher took its name"
brelo_running

# registered_again LOG WHAT: Brelo's item registered with the watcher of LOG
# within 5 s of its taking the name.
registered_again() {
  wait_for 30 brelo_registered_with "$1" || fail "Brelo's item did not register again after $2"
  local took=$(($(now_ms) - TAKEN_AT))
  ((took <= 5000)) || fail "Brelo's item registered again $took ms after $2"
  note "registered again $took ms after $2"
  brelo_running
}

# The watcher restarts.
kill "${watcher_pids[-1]}"
name_free() { ! bus_has org.kde.StatusNotifierWatcher; }
wait_for 30 name_free || fail "the watcher's name outlived it"
start_watcher restarted.log
registered_again restarted.log "a restart"

# Another watcher takes the name over.
start_watcher replacing.log --replace
registered_again replacing.log "a watcher took the name over"

kill "$brelo_pid"
wait "$brelo_pid"
brelo_pid=
echo "PASS"
