#!/bin/bash
# Brelo on a real Cinnamon session (cinnamon-session, software rendering)
# with its StatusNotifierItem watcher, xapp-sn-watcher, and nemo drawing the
# desktop. The icon shows in the panel, a right click shows Brelo's menu, a
# double click opens one settings dialog (the watcher sends an activation on
# every press), Settings -> OK puts the picture on the screen, and Quit ends
# Brelo with status 0.
set -u
source "$(dirname "$0")/real_desktop_helpers.sh"
rd_require_desktop Cinnamon cinnamon-session cinnamon nemo gsettings dconf \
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

rd_make_pictures
rd_watch_menu_calls
rd_watch_item_calls
rd_start_brelo "$brelo"
wait_for 60 rd_item_registered || fail "Brelo's item did not register with xapp-sn-watcher"
rd_locate_icon_in "$panel_strip" "$RD_LOGS/panel-before.png" || fail "Brelo's icon is not in the panel"
rd_note "icon at $RD_ICON_X,$RD_ICON_Y"
rd_expect_exported_menu

rd_double_click_opens_one_settings_dialog

# Right click: Brelo's menu; its second entry opens the settings dialog.
rd_open_menu_by_right_click
rd_screenshot "$shots/cinnamon_menu.png"
xdotool key Down Down Return
wait_for 30 rd_window_shown "Settings For Brelo" || fail "Settings... in the menu opened no dialog"
rd_choose_pictures_and_ok
wait_for 60 rd_screen_is_red || fail "the picture is not on the screen; middle pixel: $(rd_pixel 512 384)"
rd_note "the picture is on the screen"
rd_screenshot "$shots/cinnamon_wallpaper.png"

# Right click again: Quit, the last entry, ends Brelo with status 0.
rd_open_menu_by_right_click
xdotool key Down Down Down Return
rd_expect_brelo_exit 0 "Quit in the menu"
rd_note "PASS"
