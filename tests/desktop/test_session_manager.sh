#!/bin/bash
# Under an X session manager (a small one the test drives through libSM),
# started the way a session starts it (the autostart entry's command), Brelo
# registers and asks never to be restarted, with no restart command to save.
# A logout ends it as Quit does, whatever is open: status 0, its icon gone,
# no ICE error line. The session manager never closes Brelo's connection
# itself, so the end is Brelo's answer to "die"; Brelo closes its connection
# before it goes. A session manager that goes away ends it the same way. The
# session saved at each logout holds no Brelo, so each next session starts
# Brelo once. Each case prints how long Brelo took to end.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
sm_program=$(dirname "$brelo")/tests/brelo_session_manager
autostart_entry=$here/../../packaging/autostart/com.quorvane.Brelo.desktop
source "$here/desktop_helpers.sh"

make_work_folder
export QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION SESSION_MANAGER
mkdir -p "$work/empty"
write_settings "$work/empty" 0000000a
# The autostart entry's command finds the program on the PATH.
export PATH="$(dirname "$brelo"):$PATH"
autostart_command=$(sed -n 's/^Exec=//p' "$autostart_entry")
[ -n "$autostart_command" ] || fail "no Exec in $autostart_entry"

start_virtual_desktop || fail "no virtual desktop"
sm_pid=
# The manager's sockets, which one that is killed leaves behind.
sm_remove_sockets() {
  local id
  for id in ${SESSION_MANAGER//,/ }; do rm -f "${id#*:}"; done
}
cleanup() {
  if [ -n "$sm_pid" ]; then
    kill -KILL "$sm_pid" 2>/dev/null
    wait "$sm_pid" 2>/dev/null
    sm_remove_sockets
  fi
  work_cleanup
}
trap cleanup EXIT
start_tray
[ -x "$sm_program" ] || fail "the session manager helper is not built: $sm_program"

sm_says() { grep -q "$1" "$sm_log"; }

# start_session: a new session manager, named by SESSION_MANAGER, and Brelo
# started by the autostart entry's command, registered and its icon docked.
session=0
start_session() {
  session=$((session + 1))
  sm_log=$work/sm$session.log
  mkfifo "$work/sm$session.in"
  "$sm_program" <"$work/sm$session.in" >"$sm_log" 2>&1 &
  sm_pid=$!
  exec 7>"$work/sm$session.in"
  wait_for 30 sm_says '^ready ' || fail "the session manager did not start: $(cat "$sm_log")"
  SESSION_MANAGER=$(sed -n 's/^ready //p' "$sm_log")
  export SESSION_MANAGER
  $autostart_command 2>"$work/brelo$session.err" &
  brelo_pid=$!
  wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo$session.err")"
  wait_for 30 sm_says '^done client1 1$' || fail "Brelo did not register and save: $(cat "$sm_log")"
  sm_says '^property client1 RestartStyleHint 3$' || fail "Brelo did not ask never to be restarted"
  ! sm_says ' RestartCommand' || fail "Brelo gave a restart command: $(grep RestartCommand "$sm_log")"
  ! grep -q "already running" "$work/brelo$session.err" || fail "session $session started Brelo twice"
}

open_settings() {
  choose_from_tray_menu 2
  wait_for 60 window_shown "Settings For Brelo" || fail "the settings dialog did not open"
}

# Logout: the save (Brelo keeps nothing), then "die".
logout() {
  echo logout >&7
  wait_for 30 sm_says '^die$' || fail "the logout's save did not finish: $(cat "$sm_log")"
}
# The session manager crashes.
vanish() {
  kill -KILL "$sm_pid"
  wait "$sm_pid" 2>/dev/null
  sm_pid=
  sm_remove_sockets
}

# end_session HOW WHAT: ends the session with HOW while WHAT is open; Brelo
# ends as Quit ends it.
end_session() {
  local how=$1 what=$2
  "$how"
  local started=$(now_ms)
  expect_brelo_exit 0 "the $how with $what open"
  local took=$((ENDED_AT - started))
  wait_for 30 icon_gone || fail "the icon stayed in the tray after the $how"
  # libICE's own handlers say "ICE default IO error handler doing an exit()" and the like.
  ! grep -qE '(^|[^A-Z])ICE(lib)? ' "$work/brelo$session.err" ||
    fail "ICE error: $(cat "$work/brelo$session.err")"
  if [ "$how" = logout ]; then
    ! sm_says '^saved ' || fail "the saved session would start: $(grep '^saved ' "$sm_log")"
    wait_for 30 sm_says '^ended$' || fail "the session manager did not end: $(cat "$sm_log")"
    sm_says '^closed client1$' || fail "Brelo did not close its connection: $(cat "$sm_log")"
    wait "$sm_pid"
    sm_pid=
  fi
  exec 7>&-
  echo "session $session, $how with $what open: Brelo ended in $took ms, status 0, icon gone"
}

cases=(
  "logout|nothing|true"
  "logout|the settings dialog|open_settings"
  "vanish|nothing|true"
  "vanish|the settings dialog|open_settings"
  "logout|nothing|true"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r how what open <<<"$entry"
  start_session
  "$open"
  end_session "$how" "$what"
done
echo "PASS"
