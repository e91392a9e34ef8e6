#!/bin/bash
# Brelo on a real Xfce desktop: xfconfd, xfwm4, the panel with its status
# tray and xfdesktop drawing the background. The icon shows in the panel, a
# right click shows Brelo's menu, Settings -> OK puts the picture on the
# screen, and Quit ends Brelo with status 0.
set -u
source "$(dirname "$0")/real_desktop_helpers.sh"
require_desktop Xfce xfce4-panel xfwm4 xfdesktop xfconf-query
rd_enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
rd_start_x
rd_update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION

# The panel's default layout in place, so it asks no first-run question.
panel_config=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
mkdir -p "$panel_config"
cp /etc/xdg/xfce4/panel/default.xml "$panel_config/xfce4-panel.xml" ||
  fail "no default panel configuration"

rd_spawn xfwm4 xfwm4 --compositor=off
rd_spawn xfce4-panel xfce4-panel
rd_spawn xfdesktop xfdesktop
rd_wait_for_bus_name 60 org.xfce.Xfconf || fail "xfconfd did not start"
rd_wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the panel's status tray did not start"
desktop_drawn() { xdotool search --onlyvisible --class xfdesktop 2>/dev/null | grep -q .; }
wait_for 60 desktop_drawn || fail "xfdesktop did not draw the desktop"

# The default panel runs along the top of the screen.
panel_strip="${RD_SCREEN_WIDTH}x40+0+0"
rd_wait_until_still "$panel_strip" "$RD_LOGS/panel-before.png" || fail "the panel did not settle"
rd_note "the desktop is ready"

rd_dock_brelo_in "$panel_strip" "the status tray" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
rd_set_picture_and_quit_by_menu "$shots/xfce"
