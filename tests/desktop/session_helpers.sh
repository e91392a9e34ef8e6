#!/bin/bash
# Shared by the desktop tests that run a desktop's own programs (LXDE, sway):
# a private home, XDG folders and session bus, a skip when the desktop is not
# installed, and everything the test started ended with it.
#   source session_helpers.sh
#   sh_enter_session "$@"          # first thing: re-runs the test inside the session
#                                  # (as SH_TEST_USER when set and run as root;
#                                  # screenshots to SH_SHOTS when set)
#   require_desktop NAME COMMAND... # (tray_helpers.sh) exit 77 unless wanted and installed
#   sh_spawn NAME COMMAND...       # a background process, logged to $SH_LOGS/NAME.log
SH_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SH_SCRIPT=$(realpath "$0")
source "$SH_HERE/tray_helpers.sh"
SH_PIDS=()

# sh_enter_session "$@": runs the calling test again with a home, XDG folders
# and a session bus of its own, then removes them.
sh_enter_session() {
  if [ -n "${BRELO_SH_WORK:-}" ]; then
    SH_WORK=$BRELO_SH_WORK
    SH_LOGS=$SH_WORK/logs
    trap sh_cleanup EXIT
    return 0
  fi
  local work status
  work=$(mktemp -d "${TMPDIR:-/tmp}/brelo-session.XXXXXX")
  chmod 755 "$work"
  mkdir -p "$work"/{home,config,data,cache,runtime,logs}
  chmod 700 "$work/runtime"
  local as_user=()
  [ -n "${SH_TEST_USER:-}" ] && [ "$(id -u)" -eq 0 ] && as_user=($(sh_test_user_command "$work"))
  (
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY XAUTHORITY SESSION_MANAGER \
      DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION XDG_SESSION_TYPE \
      XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP SWAYSOCK QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
    export BRELO_SH_WORK=$work HOME=$work/home XDG_CONFIG_HOME=$work/config \
      XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime \
      NO_AT_BRIDGE=1 LANG=C.UTF-8
    cd "$HOME" || exit 1
    exec "${as_user[@]}" dbus-run-session -- bash "$SH_SCRIPT" "$@"
  )
  status=$?
  # Screenshots (*.png in the logs) outlive the session, next to the program.
  [ -n "${SH_SHOTS:-}" ] && mkdir -p "$SH_SHOTS" && cp "$work"/logs/*.png "$SH_SHOTS"/ 2>/dev/null
  rm -rf "$work"
  exit "$status"
}

# sh_test_user_command WORK: the command prefix that runs as the unprivileged
# user SH_TEST_USER (made here if the machine has none), with WORK made theirs.
# For desktops that refuse to run as root, such as sway.
sh_test_user_command() {
  id -u "$SH_TEST_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$SH_TEST_USER" || fail "cannot make the test user $SH_TEST_USER"
  chown -R "$SH_TEST_USER:" "$1"
  echo setpriv --reuid="$(id -u "$SH_TEST_USER")" --regid="$(id -g "$SH_TEST_USER")" --clear-groups
}

sh_spawn() {
  local name=$1
  shift
  "$@" >"$SH_LOGS/$name.log" 2>&1 &
  SH_PIDS+=($!)
}

sh_show_logs() {
  local log
  for log in "$SH_LOGS"/*.log; do
    [ -s "$log" ] || continue
    echo "---- $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
}

sh_cleanup() {
  local status=$? i
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then sh_show_logs; fi
  for ((i = ${#SH_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${SH_PIDS[i]}" 2>/dev/null
    wait "${SH_PIDS[i]}" 2>/dev/null
  done
  exit "$status"
}

# sh_start_x: Xvfb on a free display (-displayfd); exports DISPLAY.
sh_start_x() {
  local fifo=$SH_WORK/display
  Xvfb -displayfd 5 -screen 0 1024x768x24 -noreset -nolisten tcp 5>"$fifo" \
    2>"$SH_LOGS/xvfb.log" &
  SH_PIDS+=($!)
  wait_for 20 test -s "$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fifo")"
}

# A folder of one red picture, first among the home's folders in the folder
# browser (digits sort before letters, whatever else the desktop puts there).
sh_make_pictures() {
  mkdir -p "$HOME/1pictures"
  convert -size 64x48 xc:red "$HOME/1pictures/red.jpg"
}
