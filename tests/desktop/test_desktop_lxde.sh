#!/bin/bash
# LXDE: lxpanel's notification area (XEmbed) and the desktop pcmanfm draws over
# the root window. The icon docks, a right click shows Brelo's menu and each
# entry does its part, Settings -> OK shows the picture on pcmanfm's desktop,
# and Quit ends Brelo with status 0.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop LXDE lxpanel pcmanfm openbox xdotool xwininfo Xvfb convert
enter_session "$brelo"
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

# ---- the desktop ---------------------------------------------------------------
start_x
export XDG_CURRENT_DESKTOP=LXDE
start_window_manager || fail "openbox did not start"
spawn pcmanfm pcmanfm --desktop
spawn lxpanel lxpanel
wait_for 30 class_shown pcmanfm || fail "pcmanfm did not draw the desktop"
make_pictures
screen_shows red && fail "the screen is red before Brelo ran"

spawn brelo "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 60 icon_docked || { list_windows >"$DESKTOP_LOGS/windows.log"; fail "Brelo's icon did not dock in lxpanel's notification area"; }

# The menu, as a person sees it: three entries.
open_tray_menu
screenshot "$shots/lxde_tray_menu.png"
read -r _ _ _ height < <(window_box "$TRAY_MENU")
[ "$height" -gt 40 ] || fail "the menu is too small for three entries (${height} px)"
xdotool key Escape
wait_for 30 menu_closed || fail "the menu stayed open after Escape"

# "About Brelo..." opens the About box.
choose_from_tray_menu 1
wait_for 30 window_shown "About Brelo" || fail "About Brelo... did not open the About box"
await_active "About Brelo"
xdotool key Return
wait_for 30 window_gone "About Brelo" || fail "the About box did not close"

# "Settings..." -> choose the pictures -> OK: the picture on pcmanfm's desktop.
choose_from_tray_menu 2
wait_for 30 window_shown "Settings For Brelo" || fail "Settings... did not open the settings dialog"
choose_pictures_and_ok
wait_for 60 screen_shows red || {
  screenshot "$shots/lxde_not_red.png"
  fail "the picture is not on the screen; middle pixel $(pixel 512 384)"
}
screenshot "$shots/lxde_wallpaper.png"

# "Quit" ends Brelo with status 0 and takes the icon away.
choose_from_tray_menu 3
expect_brelo_exit 0 Quit
wait_for 30 icon_gone || fail "the icon stayed in the panel"
echo "PASS"
