#!/bin/bash
# Shared by the desktop tests that meet Brelo as a StatusNotifierItem: a
# minimal watcher on the test's own session bus, the item Brelo registers
# with it, and the menu the item exports.
#   source status_notifier_helpers.sh  # after tray_helpers.sh; uses `brelo` and `work`
#   sn_start_watcher                   # sets watcher_pid (the caller ends it)
#   sn_await_item                      # sets item_service and item_path
#   sn_find_menu                       # sets menu_path
#   menu_call METHOD ARGUMENTS...      # com.canonical.dbusmenu.METHOD on the menu
#   layout; entry_id LABEL             # the menu's layout; an entry's number

sn_start_watcher() {
  local program
  program=$(dirname "$brelo")/tests/brelo_status_notifier_watcher
  [ -x "$program" ] || fail "the watcher helper is not built: $program"
  "$program" >"$work/watcher.log" 2>&1 &
  watcher_pid=$!
  wait_for 30 watcher_says '^ready$' || fail "the watcher did not start"
}
watcher_says() { grep -q "$1" "$work/watcher.log"; }

# Waits for the first item to register; Brelo's errors are in $work/brelo.err.
sn_await_item() {
  wait_for 60 watcher_says '^registered ' || fail "no item registered: $(cat "$work/brelo.err" 2>/dev/null)"
  read -r _ item_service item_path < <(grep '^registered ' "$work/watcher.log" | head -n1)
}

sn_find_menu() {
  menu_path=$(gdbus call --session --dest "$item_service" --object-path "$item_path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu |
    sed -n "s/.*objectpath '\([^']*\)'.*/\1/p")
  [ -n "$menu_path" ] && [ "$menu_path" != /NO_DBUSMENU ] || fail "the item exports no menu"
}
menu_call() {
  gdbus call --session --dest "$item_service" --object-path "$menu_path" \
    --method "com.canonical.dbusmenu.$1" "${@:2}"
}
layout() { menu_call GetLayout 0 'int32 -1' '@as []'; }
# The item number of the entry labelled $1 in the layout.
entry_id() {
  layout | grep -oP "<\(\K[0-9]+(?=, \{[^}]*'label': <'\Q$1\E'>)" | head -n1
}
