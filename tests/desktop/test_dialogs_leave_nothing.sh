#!/bin/bash
# Opening and closing the settings dialog, the folder browser and the About
# box 100 times each leaves Brelo's resident memory within 2 MB of where it
# was and its pixmaps in the X server as many as before. The dialogs open
# from the icon's exported menu (StatusNotifierItem), as most desktops offer
# it, and close with Escape, as a person closes them. "Before" is after each
# has been open once: the first opening loads fonts and styles for good.
set -u
# A private session bus for this test alone, ended with it.
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
cycles=100
allowed_growth_kb=2048

make_work_folder
mkdir -p "$HOME/Pictures"
cd "$HOME" || fail "no home"
start_virtual_desktop || fail "no virtual desktop"
watcher_pid=
cleanup() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null
  work_cleanup
}
trap cleanup EXIT

# A watcher with a host on the bus: Brelo's icon is an item, its menu exported.
"$DESKTOP_TOOLS/brelo_status_notifier_watcher" >"$work/watcher.log" 2>&1 &
watcher_pid=$!
watcher_says() { grep -q "$1" "$work/watcher.log"; }
wait_for 30 watcher_says '^ready$' || fail "the watcher did not start"
launch_brelo
wait_for 60 item_registered || fail "no item registered: $(cat "$DESKTOP_LOGS/brelo.log")"
has_entries() { [ -n "$(exported_entry_id "Settings...")" ] && [ -n "$(exported_entry_id "About Brelo...")" ]; }
wait_for 30 has_entries || fail "the exported menu lacks Brelo's entries"
choose() { click_exported_entry "$1" || fail "the exported menu did not take '$1'"; }

# close TITLE: Escape in the window, and it goes.
close() {
  await_active "$1"
  xdotool key Escape
  wait_for 30 window_gone "$1" || fail "'$1' did not close on Escape"
}
settings_cycle() {
  choose "Settings..."
  close "Settings For Brelo"
}
about_cycle() {
  choose "About Brelo..."
  close "About Brelo"
}
# The settings dialog, with the focus moved from OK to "..." (the fourth tab stop).
open_settings_on_browse() {
  choose "Settings..."
  await_active "Settings For Brelo"
  xdotool key Tab Tab Tab
}
# In the settings dialog with "..." focused: press it, then Escape; the focus
# comes back to "...".
browser_cycle() {
  await_active "Settings For Brelo"
  xdotool key space
  close "Browse for Folder"
}

resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$brelo_pid/status"; }
# Brelo's pixmaps in the X server, as xrestop counts them for the client that
# made the window $brelo_window (the server may not know clients' process
# numbers, so the client is found by its range of resource ids).
pixmaps() {
  local base="" mask="" line
  while IFS= read -r line; do
    case "$line" in
      *res_base*) base=${line##*: } ;;
      *res_mask*) mask=${line##*: } ;;
      *pixmaps*)
        if [ -n "$base" ] && (((brelo_window & ~mask) == base)); then
          echo "${line##*: }"
          return 0
        fi
        ;;
    esac
  done < <(xrestop -b -m 1)
  return 1
}
pixmaps_are() { [ "$(pixmaps)" = "$1" ]; }

run_cycles() {
  local kind=$1 i
  for ((i = 0; i < cycles; i++)); do "$kind"; done
}

# Once each, so what the first opening loads for good counts as the start.
choose "Settings..."
await_active "Settings For Brelo"
brelo_window=$(window_titled "Settings For Brelo")
close "Settings For Brelo"
about_cycle
open_settings_on_browse
browser_cycle
close "Settings For Brelo"
start_pixmaps=$(pixmaps) || fail "xrestop does not list Brelo's client: $(xrestop -b -m 1)"
start_kb=$(resident_kb)
echo "start: ${start_kb} kB resident, ${start_pixmaps} pixmaps"

report() {
  local what=$1 kb
  # A closed window's resources go once Brelo's loop comes round again.
  wait_for 30 pixmaps_are "$start_pixmaps" ||
    fail "after $cycles ${what}: $(pixmaps) pixmaps, $start_pixmaps at the start"
  kb=$(resident_kb)
  echo "after $cycles ${what}: ${kb} kB resident (start ${start_kb} kB), $(pixmaps) pixmaps"
  ((kb - start_kb <= allowed_growth_kb)) ||
    fail "after $cycles ${what} Brelo grew by $((kb - start_kb)) kB"
}

run_cycles settings_cycle
report "settings dialogs"
run_cycles about_cycle
report "About boxes"
open_settings_on_browse
run_cycles browser_cycle
close "Settings For Brelo"
report "folder browsers"

end_brelo_with_sigterm
echo "PASS"
