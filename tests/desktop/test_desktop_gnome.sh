#!/bin/bash
# Brelo on a real GNOME Shell (X11 session, software rendering) with the
# AppIndicator extension that Debian ships. The icon shows in the top bar, a
# right click shows Brelo's menu, a double click opens one settings dialog,
# Settings -> OK puts the picture on the screen, and Quit ends Brelo with
# status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_gnome_shell
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

start_gnome_shell_x11 "$GNOME_TRAY_EXTENSION"

# The top bar runs along the top of the screen.
panel_strip="${SCREEN_WIDTH}x40+0+0"
dock_brelo_in "$panel_strip" "the extension" "the top bar"

double_click_opens_one_settings_dialog

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/gnome"
