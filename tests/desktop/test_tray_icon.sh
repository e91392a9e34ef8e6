#!/bin/bash
# The icon docks in an XEmbed tray; a right click shows the menu with the
# default entry, in a window of the pop-up menu type; Quit ends Brelo and the icon leaves the tray.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

start_virtual_desktop || fail "no virtual desktop"
start_tray
"$brelo" &
pid=$!
wait_for 60 icon_docked || fail "the icon did not dock"
icon=$(docked_icon)

# Right click on the icon: Brelo's pop-up menu opens at the cursor.
open_tray_menu
screenshot "$shots/tray_menu.png"
menu=$TRAY_MENU
read -r left top width height < <(window_box "$menu")
echo "menu window $menu ${width}x${height}+${left}+${top}; screenshot $shots/tray_menu.png"
[ "$height" -gt 40 ] || fail "the menu is too small for three entries"
# A menu to the window manager and compositor, not an ordinary window.
type=$(xprop -id "$menu" _NET_WM_WINDOW_TYPE)
[[ "$type" == *"= _NET_WM_WINDOW_TYPE_POPUP_MENU"* ]] || fail "the menu's window type: $type"

# The last entry is Quit.
xdotool mousemove $((left + width / 2)) $((top + height - 12)) click 1
wait_for 60 process_gone "$pid" || fail "Brelo did not end after Quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
wait_for 30 icon_gone || fail "the icon stayed in the tray"
echo "PASS"
