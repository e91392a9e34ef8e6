#!/bin/bash
# StatusNotifierItem mode: on a session bus of its own with a watcher that has
# a host (and no XEmbed tray), Brelo's icon registers as an item. Its menu is
# exported over com.canonical.dbusmenu, as GNOME, Xfce, MATE and Cinnamon read
# it: the layout holds Brelo's entries, and a "clicked" event on an entry runs
# its command (Settings... opens the dialog, Quit ends Brelo with status 0).
# The item's ContextMenu request, as Plasma makes it, opens Brelo's pop-up
# menu, and only that one; Activate, the primary activation that stands for a
# double click, runs the default entry ("Settings..."); SecondaryActivate
# (the middle button) does nothing and is answered without an error.
set -u
# A private session bus for this test alone, ended with it.
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
brelo=$(realpath "$1")
here=$(dirname "$0")
watcher_program=$(dirname "$brelo")/tests/brelo_status_notifier_watcher
source "$here/desktop_helpers.sh"

start_virtual_desktop || fail "no virtual desktop"
work=$(mktemp -d)
watcher_pid=
brelo_pid=
cleanup() {
  [ -n "$brelo_pid" ] && kill "$brelo_pid" 2>/dev/null
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
mkdir -p "$work/pictures"
cd "$work/pictures" || fail "no work folder"

[ -x "$watcher_program" ] || fail "the watcher helper is not built: $watcher_program"
"$watcher_program" >"$work/watcher.log" 2>&1 &
watcher_pid=$!
watcher_says() { grep -q "$1" "$work/watcher.log"; }
wait_for 30 watcher_says '^ready$' || fail "the watcher did not start"

"$brelo" 2>"$work/brelo.err" &
brelo_pid=$!
wait_for 60 watcher_says '^registered ' || fail "no item registered: $(cat "$work/brelo.err")"
read -r _ ITEM ITEM_PATH < <(grep '^registered ' "$work/watcher.log" | head -n1)
echo "item $ITEM at $ITEM_PATH"
item_call() {
  gdbus call --session --dest "$ITEM" --object-path "$ITEM_PATH" \
    --method "org.kde.StatusNotifierItem.$1" "${@:2}" >/dev/null
}
tool_tip=$(item_property ToolTip)
[[ "$tool_tip" == *"'Brelo'"* ]] || fail "the item's tool-tip is not Brelo: $tool_tip"

settings_open() { window_shown "Settings For Brelo"; }
settings_closed() { window_gone "Settings For Brelo"; }
has_settings_dialog() { grep -q "Settings For Brelo" "$brelo"; }

# The exported menu, read as a notification area reads it.
exported_menu_path >/dev/null || fail "the item exports no menu"
layout_complete() {
  local text
  text=$(exported_menu_layout) || return 1
  [[ "$text" == *"'About Brelo...'"* && "$text" == *"'Settings...'"* && "$text" == *"'Quit'"* ]]
}
wait_for 30 layout_complete || fail "the exported menu lacks Brelo's entries: $(exported_menu_layout 2>&1)"
labels=$(exported_menu_layout | grep -oP "'label': <'\K[^']*" | tr '\n' '|')
[ "$labels" = "About Brelo...|Settings...|Quit|" ] || fail "the exported entries are: $labels"
exported_menu_call AboutToShow 0 >/dev/null || fail "AboutToShow was not answered"
exported_menu_call Event 0 "'opened'" '<int32 0>' 'uint32 0' >/dev/null || fail "the opened event failed"
layout_complete || fail "the menu lost its entries when opened"

# Settings... from the exported menu opens the settings dialog.
if has_settings_dialog; then
  settings_id=$(exported_entry_id "Settings...")
  [ -n "$settings_id" ] || fail "no item number for Settings..."
  exported_menu_call Event "$settings_id" "'clicked'" '<int32 0>' 'uint32 0' >/dev/null ||
    fail "the clicked event failed"
  wait_for 30 settings_open || fail "Settings... in the exported menu opened no dialog"
  xdotool key Escape
  wait_for 30 settings_closed || fail "the settings dialog did not close on Escape"
fi

# ContextMenu: the right button's release in Brelo's terms.
item_call ContextMenu 300 10 || fail "ContextMenu was not answered"
wait_for 30 menu_shown || fail "no menu window after ContextMenu"
menu=$SHOWN_MENU
read -r _ _ _ height < <(window_box "$menu")
[ "$height" -gt 40 ] || fail "the menu is too small for three entries"
wait_for 30 keyboard_grabbed || fail "the menu never took the keyboard"
xdotool key Escape
wait_for 30 menu_closed || fail "the menu did not close on Escape"

# Activate: a double click, which runs the default entry, Settings...
xdotool mousemove 100 100
item_call Activate 100 100 || fail "Activate was not answered"
if has_settings_dialog; then
  wait_for 30 settings_open || fail "Activate did not open the settings dialog"
  await_active "Settings For Brelo"
  xdotool key Escape
  wait_for 30 settings_closed || fail "the settings dialog did not close on Escape"
else
  # This build has no settings dialog yet, so the command shows nothing. The
  # activation must not open the menu: the one menu that opens comes from a
  # ContextMenu asked for afterwards, with the pointer moved elsewhere (the
  # menu opens at the pointer).
  xdotool mousemove 600 400
  item_call ContextMenu 600 400 || fail "ContextMenu after Activate was not answered"
  wait_for 30 menu_shown || fail "no menu window after ContextMenu"
  read -r X Y _ _ < <(window_box "$SHOWN_MENU")
  ((X >= 500 && Y >= 300)) || fail "a menu opened at $X,$Y: Activate opened the menu"
  wait_for 30 keyboard_grabbed || fail "the menu never took the keyboard"
  xdotool key Escape
  wait_for 30 menu_closed || fail "the menu did not close on Escape"
fi
# The middle button and the exported menu's own requests open no menu: the
# one menu that opens comes from the ContextMenu asked for afterwards.
xdotool mousemove 100 100
item_call SecondaryActivate 100 100 || fail "SecondaryActivate was answered with an error"
exported_menu_call AboutToShow 0 >/dev/null || fail "AboutToShow was not answered"
xdotool mousemove 600 400
item_call ContextMenu 600 400 || fail "ContextMenu was not answered"
wait_for 30 menu_shown || fail "no menu window after ContextMenu"
menus=$(find_windows class brelo | grep -c .)
[ "$menus" -eq 1 ] || fail "$menus menu windows are open"
read -r X Y _ _ < <(window_box "$SHOWN_MENU")
((X >= 500 && Y >= 300)) || fail "a menu opened at $X,$Y, not at the ContextMenu's point"
wait_for 30 keyboard_grabbed || fail "the menu never took the keyboard"
xdotool key Escape
wait_for 30 menu_closed || fail "the menu did not close on Escape"
if has_settings_dialog; then
  settings_closed || fail "the middle button opened the settings dialog"
fi
kill -0 "$brelo_pid" 2>/dev/null || fail "Brelo ended after the item's requests"

# Quit from the exported menu ends Brelo.
quit_id=$(exported_entry_id "Quit")
[ -n "$quit_id" ] || fail "no item number for Quit"
# Brelo may end before its answer leaves: only the ending counts.
exported_menu_call Event "$quit_id" "'clicked'" '<int32 0>' 'uint32 0' >/dev/null 2>&1
wait_for 30 process_gone "$brelo_pid" || fail "Brelo did not end after Quit in the exported menu"
wait "$brelo_pid"
status=$?
brelo_pid=
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
wait_for 30 watcher_says "^unregistered $ITEM\$" || fail "the item stayed on the bus"
echo "PASS"
