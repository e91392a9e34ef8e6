#!/bin/bash
# Brelo on a real MATE desktop: marco, mate-panel with its notification area
# and caja drawing the desktop. The icon shows in the panel, a right click
# shows Brelo's menu, Settings -> OK puts the picture on the screen, and Quit
# ends Brelo with status 0.
set -u
source "$(dirname "$0")/real_desktop_helpers.sh"
require_desktop MATE mate-panel caja marco gsettings
rd_enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=MATE XDG_SESSION_DESKTOP=mate DESKTOP_SESSION=mate
# The panel's applets are started by the bus and must find the display.
rd_start_x
rd_update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION

rd_spawn marco marco --no-composite
rd_spawn mate-panel mate-panel
rd_spawn caja caja --no-default-window --force-desktop
rd_wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the notification area did not start"
desktop_drawn() { xdotool search --onlyvisible --class caja 2>/dev/null | grep -q .; }
wait_for 60 desktop_drawn || fail "caja did not draw the desktop"

# The default layout has the notification area at the right of the top panel.
panel_strip="${RD_SCREEN_WIDTH}x40+0+0"
rd_wait_until_still "$panel_strip" "$RD_LOGS/panel-before.png" || fail "the panel did not settle"
rd_note "the desktop is ready"

rd_dock_brelo_in "$panel_strip" "the notification area" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
rd_set_picture_and_quit_by_menu "$shots/mate"
