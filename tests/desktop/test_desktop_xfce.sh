#!/bin/bash
# Brelo on a real Xfce desktop: xfconfd, xfwm4, the panel with its status
# tray and xfdesktop drawing the background. The icon shows in the panel, a
# right click shows Brelo's menu, Settings -> OK puts the picture on the
# screen, and Quit ends Brelo with status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop Xfce xfce4-panel xfwm4 xfdesktop xfconf-query
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
start_x
update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION

# The panel's default layout in place, so it asks no first-run question.
panel_config=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
mkdir -p "$panel_config"
cp /etc/xdg/xfce4/panel/default.xml "$panel_config/xfce4-panel.xml" ||
  fail "no default panel configuration"

spawn xfwm4 xfwm4 --compositor=off
spawn xfce4-panel xfce4-panel
spawn xfdesktop xfdesktop
wait_for_bus_name 60 org.xfce.Xfconf || fail "xfconfd did not start"
wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the panel's status tray did not start"
wait_for 60 class_shown xfdesktop || fail "xfdesktop did not draw the desktop"

# The default panel runs along the top of the screen.
panel_strip="${SCREEN_WIDTH}x40+0+0"
dock_brelo_in "$panel_strip" "the status tray" "the panel"

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/xfce"
