#!/bin/bash
# KDE Plasma (5 or 6) over a home that has never run it, with Brelo started
# at the same moment as plasmashell, as a session's autostart may start it.
# kded owns the StatusNotifierWatcher's name from its start but answers nothing
# while it runs its updates over the new home (15 to 25 s here), longer than
# Brelo's ten seconds: Brelo waits for it, its icon shows in the panel's
# system tray, and Settings... from its menu puts its picture on the screen.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_plasma_session "$@"
brelo=$(realpath "$1")

make_pictures
watch_menu_calls
watch_item_calls
start_plasma_x11 launch_brelo
note "Plasma is up"
wait_for 120 item_registered ||
  fail "Brelo's item did not register with $PLASMA_KDED's watcher: $(cat "$DESKTOP_LOGS/brelo.log")"

# The right end of the default panel holds the system tray and the clock,
# drawn in greys: there only Brelo's icon has the icon's colours, so a
# picture of no colour at all stands for the tray without it.
panel_strip=$(wait_for 60 plasma_panel_strip) || fail "plasmashell shows no panel"
IFS='x+' read -r panel_width panel_height panel_x panel_y <<<"$panel_strip"
tray_end="400x${panel_height}+$((panel_x + panel_width - 400))+$panel_y"
convert -size "400x${panel_height}" xc:black "$DESKTOP_LOGS/tray-without-icon.png"
locate_icon_in "$tray_end" "$DESKTOP_LOGS/tray-without-icon.png" ||
  fail "Brelo's icon is not in the panel's system tray"
note "icon at $ICON_X,$ICON_Y"
expect_exported_menu
set_picture_and_quit_by_menu "$DESKTOP_LOGS/first-login"
