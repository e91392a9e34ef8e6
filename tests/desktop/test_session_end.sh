#!/bin/bash
# Logout, a closed terminal and Ctrl+C (SIGTERM, SIGHUP, SIGINT) end Brelo
# the way Quit does, whatever is open: the settings dialog, the folder
# browser, the About box, the worker's message box, the tray menu. Brelo
# ends with status 0, its icon leaves the tray, and no temporary file is left
# beside the settings. Each case prints how long Brelo took to end.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

make_work_folder
export QT_QPA_PLATFORM=xcb
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p "$work/empty" "$work/unreadable"
# A picture that cannot be read: every try fails, and after ten comes the box.
: >"$work/unreadable/broken.jpg"

start_virtual_desktop || fail "no virtual desktop"
trap work_cleanup EXIT
start_tray

open_settings() {
  choose_from_tray_menu 2
  wait_for 60 window_shown "Settings For Brelo" || fail "the settings dialog did not open"
}
open_browser() {
  open_settings
  await_active "Settings For Brelo"
  # Focus starts on OK; the tab order is OK, Cancel, folder, "...".
  xdotool key Tab Tab Tab space
  wait_for 60 window_shown "Browse for Folder" || fail "the folder browser did not open"
}
open_about() {
  choose_from_tray_menu 1
  wait_for 60 window_shown "About Brelo" || fail "the About box did not open"
}
open_menu() { open_tray_menu; }
open_worker_box() { wait_for 120 window_shown brelo || fail "the worker's message box did not show"; }

# end_with SIGNAL: Brelo ends with status 0 and its icon leaves the tray.
end_with() {
  local started=$(now_ms)
  kill -"$1" "$brelo_pid"
  expect_brelo_exit 0 "SIG$1 with $what open"
  local took=$((ENDED_AT - started))
  wait_for 30 icon_gone || fail "the icon stayed in the tray after SIG$1 with $what open"
  leftovers=$(find "$XDG_CONFIG_HOME/brelo" -name '*.tmp-*')
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
  echo "SIG$1 with $what open: ended in $took ms, status 0, icon gone"
}

cases=(
  "settings dialog|$work/empty|open_settings|TERM"
  "folder browser|$work/empty|open_browser|HUP"
  "About box|$work/empty|open_about|INT"
  "worker's message box|$work/unreadable|open_worker_box|TERM"
  "tray menu|$work/empty|open_menu|TERM"
  "folder browser|$work/empty|open_browser|INT"
  "settings dialog|$work/empty|open_settings|HUP"
  "nothing|$work/empty|true|INT"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what folder open signal <<<"$entry"
  start_brelo "$folder"
  "$open"
  end_with "$signal"
done
echo "PASS"
