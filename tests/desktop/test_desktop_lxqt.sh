#!/bin/bash
# Brelo on LXQt: openbox, lxqt-panel with its status notifier plugin (which
# keeps the StatusNotifierWatcher itself) and pcmanfm-qt drawing the desktop,
# as LXQt's session starts them. The icon shows in the panel, a right click
# shows Brelo's menu, Settings -> OK puts the picture on the screen and in
# pcmanfm-qt's settings, and Quit ends Brelo with status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop LXQt lxqt-panel pcmanfm-qt openbox xdotool
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

start_lxqt

# The default panel runs along the bottom of the screen.
panel_strip="${SCREEN_WIDTH}x48+0+$((SCREEN_HEIGHT - 48))"
dock_brelo_in "$panel_strip" "the panel's status notifier" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/lxqt" lxqt_wallpaper_record
