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

start_mate

# The default layout has the notification area at the right of the top panel.
panel_strip="${SCREEN_WIDTH}x40+0+0"
dock_brelo_in "$panel_strip" "the notification area" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/mate"
