#!/bin/bash
# Brelo on a real Xfce desktop: xfconfd, xfwm4, the panel with its status
# tray and xfdesktop drawing the background. The icon shows in the panel, a
# right click shows Brelo's menu, Settings -> OK puts the picture on the
# screen, and Quit ends Brelo with status 0.
set -u
source "$(dirname "$0")/real_desktop_helpers.sh"
rd_require_desktop Xfce xfce4-panel xfwm4 xfdesktop xfconf-query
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

rd_make_pictures
rd_watch_menu_calls
rd_start_brelo "$brelo"
wait_for 60 rd_item_registered || fail "Brelo's item did not register with the status tray"
rd_locate_icon_in "$panel_strip" "$RD_LOGS/panel-before.png" || fail "Brelo's icon is not in the panel"
rd_note "icon at $RD_ICON_X,$RD_ICON_Y"
rd_expect_exported_menu

# Right click: Brelo's menu; its second entry opens the settings dialog.
rd_open_menu_by_right_click
rd_screenshot "$shots/xfce_menu.png"
xdotool key Down Down Return
wait_for 30 rd_window_shown "Settings For Brelo" || fail "Settings... in the menu opened no dialog"
rd_choose_pictures_and_ok
wait_for 60 rd_screen_is_red || fail "the picture is not on the screen; middle pixel: $(rd_pixel 512 384)"
rd_note "the picture is on the screen"
rd_screenshot "$shots/xfce_wallpaper.png"

# Right click again: Quit, the last entry, ends Brelo with status 0.
rd_open_menu_by_right_click
xdotool key Down Down Down Return
rd_expect_brelo_exit 0 "Quit in the menu"
rd_note "PASS"
