#!/bin/bash
# Brelo on a real Cinnamon session (cinnamon-session, software rendering)
# with its StatusNotifierItem watcher, xapp-sn-watcher, and nemo drawing the
# desktop. The icon shows in the panel, a right click shows Brelo's menu, a
# double click opens one settings dialog (the watcher sends an activation on
# every press), Settings -> OK puts the picture on the screen, and Quit ends
# Brelo with status 0.
set -u
source "$(dirname "$0")/real_desktop_helpers.sh"
require_desktop Cinnamon cinnamon-session cinnamon nemo gsettings dconf \
  /usr/libexec/xapps/sn-watcher/xapp-sn-watcher
rd_enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=X-Cinnamon XDG_SESSION_DESKTOP=cinnamon DESKTOP_SESSION=cinnamon \
  XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1
rd_start_x
rd_start_system_bus
rd_update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
  LIBGL_ALWAYS_SOFTWARE

# nemo draws no desktop for root unless told to.
if [ "$(id -u)" -eq 0 ]; then
  gsettings set org.nemo.preferences treat-root-as-normal true || fail "gsettings failed"
fi

rd_spawn cinnamon-session cinnamon-session --session cinnamon
rd_wait_for_bus_name 120 org.Cinnamon || fail "Cinnamon did not start"
rd_wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "xapp-sn-watcher did not start"
desktop_drawn() { xdotool search --onlyvisible --class nemo-desktop 2>/dev/null | grep -q .; }
wait_for 60 desktop_drawn || fail "nemo did not draw the desktop"

# The default panel runs along the bottom of the screen.
panel_strip="${RD_SCREEN_WIDTH}x48+0+$((RD_SCREEN_HEIGHT - 48))"
rd_wait_until_still "$panel_strip" "$RD_LOGS/panel-before.png" || fail "the panel did not settle"
rd_note "the desktop is ready"

rd_watch_item_calls
rd_dock_brelo_in "$panel_strip" "xapp-sn-watcher" "the panel"

rd_double_click_opens_one_settings_dialog

# Settings... from the menu shows the picture; Quit ends Brelo.
rd_set_picture_and_quit_by_menu "$shots/cinnamon"
