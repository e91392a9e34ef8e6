#!/bin/bash
# Brelo on a real MATE desktop: marco, mate-panel with its notification area
# and caja drawing the desktop. The icon shows in the panel, a right click
# shows Brelo's menu, Settings -> OK puts the picture on the screen, and Quit
# ends Brelo with status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop MATE mate-panel caja marco gsettings
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=MATE XDG_SESSION_DESKTOP=mate DESKTOP_SESSION=mate
# The panel's applets are started by the bus and must find the display.
start_x
update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION

spawn marco marco --no-composite
spawn mate-panel mate-panel
spawn caja caja --no-default-window --force-desktop
wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the notification area did not start"
wait_for 60 class_shown caja || fail "caja did not draw the desktop"

# The default layout has the notification area at the right of the top panel.
panel_strip="${SCREEN_WIDTH}x40+0+0"
dock_brelo_in "$panel_strip" "the notification area" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/mate"
