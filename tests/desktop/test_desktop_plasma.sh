#!/bin/bash
# Brelo on a real KDE Plasma desktop, 5 or 6 as installed (X11, software
# rendering): kwin_x11, kded5 or kded6 with its StatusNotifierWatcher, and plasmashell drawing the desktop
# and the panel with its system tray. The icon shows in the panel's tray, a
# right click shows Brelo's menu, a double click opens one settings dialog,
# Settings -> OK puts the picture on the screen (and in Plasma's record of
# the desktop's wallpaper), and Quit ends Brelo with status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_plasma_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

start_plasma_x11

panel_strip=$(wait_for 60 plasma_panel_strip) || fail "plasmashell shows no panel"
note "the panel covers $panel_strip"
dock_brelo_in "$panel_strip" "$PLASMA_KDED's watcher" "the panel's system tray"

double_click_opens_one_settings_dialog

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/plasma"

# What the screen shows is what Plasma recorded: Brelo's bitmap, by whichever
# name Brelo handed it.
record=$(plasma_wallpaper_record) || fail "plasmashell did not answer for its wallpaper record"
if [ "$(dirname "$record")" != "$XDG_DATA_HOME/brelo/drive_c/windows" ] || [ ! -f "$record" ]; then
  fail "Plasma's record names '$record', not a bitmap of Brelo's"
fi
note "Plasma's record names $(basename "$record")"
