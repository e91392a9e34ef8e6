#!/bin/bash
# Brelo on a real Cinnamon session (cinnamon-session, software rendering)
# with its StatusNotifierItem watcher, xapp-sn-watcher, and nemo drawing the
# desktop. The icon shows in the panel, a right click shows Brelo's menu, a
# double click opens one settings dialog (the watcher sends an activation on
# every press), Settings -> OK puts the picture on the screen, and Quit ends
# Brelo with status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_cinnamon
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

start_cinnamon

# The default panel runs along the bottom of the screen.
panel_strip="${SCREEN_WIDTH}x48+0+$((SCREEN_HEIGHT - 48))"
dock_brelo_in "$panel_strip" "xapp-sn-watcher" "the panel"

double_click_opens_one_settings_dialog

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/cinnamon"
