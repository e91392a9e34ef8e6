#!/bin/bash
# LXDE: lxpanel's notification area (XEmbed) and the desktop pcmanfm draws over
# the root window. The icon docks, a right click shows Brelo's menu and each
# entry does its part, Settings -> OK shows the picture on pcmanfm's desktop,
# and Quit ends Brelo with status 0.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/session_helpers.sh"
require_desktop LXDE lxpanel pcmanfm openbox xdotool xwininfo Xvfb convert
sh_enter_session "$brelo"
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

# ---- what a person sees -------------------------------------------------------
pixel() { import -silent -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1; }
is_red() { pixel "$1" "$2" | grep -q 'srgb(2[45][0-9],[0-9],[0-9])'; }
# Points around the middle of the screen, away from the panel at the bottom
# and pcmanfm's icons at the top left.
screen_is_red() { is_red 512 384 && is_red 300 250 && is_red 800 550; }
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
window_shown() { [ -n "$(window_named "$1")" ]; }
window_gone() { ! window_shown "$1"; }
# Brelo's icon: its window inside lxpanel's window.
lxpanel_icon() {
  xwininfo -root -tree 2>/dev/null | awk '
    /\("panel" "lxpanel"\)/ && !inpanel {inpanel=1; depth=match($0, /[^ ]/); next}
    inpanel && match($0, /[^ ]/) <= depth {inpanel=0}
    inpanel && /\("brelo" "Brelo"\)/ {print $1; found=1; exit}
    END {exit !found}'
}
icon_in_panel() { lxpanel_icon >/dev/null; }
# Brelo's shown windows other than its icon: the menu when nothing else is open.
menu_window() {
  local icon
  icon=$(printf '%d' "$(lxpanel_icon)")
  xdotool search --onlyvisible --class brelo 2>/dev/null | grep -vx "$icon" | head -n1
}
menu_open() { [ -n "$(menu_window)" ]; }
menu_closed() { ! menu_open; }
desktop_window_drawn() { xdotool search --onlyvisible --class pcmanfm 2>/dev/null | grep -q .; }

# right_click_icon: a right click on the icon opens Brelo's menu. A click that
# comes while a just-docked icon or a busy machine is not yet listening is
# lost, so it is given again while no menu has opened, up to a minute in all.
right_click_icon() {
  local try
  for try in 1 2 3 4 5 6; do
    menu_open && return 0
    xdotool mousemove --window "$(lxpanel_icon)" 5 5 click 3
    wait_for 10 menu_open && return 0
  done
  return 1
}

# open_menu_and_pick N: right click on the icon; Brelo's menu opens; the Nth entry.
open_menu_and_pick() {
  right_click_icon || fail "no menu after a right click on the icon"
  local keys=()
  for _ in $(seq "$1"); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# ---- the desktop ---------------------------------------------------------------
sh_start_x
export XDG_CURRENT_DESKTOP=LXDE
sh_spawn openbox openbox --sm-disable
sh_spawn pcmanfm pcmanfm --desktop
sh_spawn lxpanel lxpanel
wait_for 30 desktop_window_drawn || fail "pcmanfm did not draw the desktop"
sh_make_pictures
screen_is_red && fail "the screen is red before Brelo ran"

sh_spawn brelo "$brelo"
brelo_pid=${SH_PIDS[-1]}
wait_for 30 icon_in_panel || { xwininfo -root -tree >"$SH_LOGS/windows.log"; fail "Brelo's icon did not dock in lxpanel's notification area"; }

# The menu, as a person sees it: three entries.
right_click_icon || fail "no menu after a right click on the icon"
import -silent -window root "$shots/lxde_tray_menu.png"
height=$(xwininfo -id "$(menu_window)" | awk '/Height:/ {print $2}')
[ "$height" -gt 40 ] || fail "the menu is too small for three entries (${height} px)"
xdotool key Escape
wait_for 10 menu_closed || fail "the menu stayed open after Escape"

# "About Brelo..." opens the About box.
open_menu_and_pick 1
wait_for 10 window_shown "About Brelo" || fail "About Brelo... did not open the About box"
xdotool key Return
wait_for 10 window_gone "About Brelo" || fail "the About box did not close"

# "Settings..." -> choose the pictures -> OK: the picture on pcmanfm's desktop.
open_menu_and_pick 2
wait_for 10 window_shown "Settings For Brelo" || fail "Settings... did not open the settings dialog"
# Focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
xdotool key Tab Tab Tab space
wait_for 10 window_shown "Browse for Folder" || fail "the folder browser did not open"
# Desktop > Computer > "/", Home: open Home and take its first folder.
xdotool key Down Down Down Right Down Return
wait_for 10 window_gone "Browse for Folder" || fail "the folder browser did not close with OK"
xdotool key Tab Tab space
wait_for 10 window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
wait_for 60 screen_is_red || {
  import -silent -window root "$shots/lxde_not_red.png"
  fail "the picture is not on the screen; middle pixel $(pixel 512 384)"
}
import -silent -window root "$shots/lxde_wallpaper.png"
grep -q "1pictures" "$XDG_CONFIG_HOME/brelo/registry.txt" || fail "the folder was not saved"

# "Quit" ends Brelo with status 0 and takes the icon away.
open_menu_and_pick 3
wait_for 20 process_gone "$brelo_pid" || fail "Brelo did not end after Quit"
wait "$brelo_pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
wait_for 10 eval '! icon_in_panel' || fail "the icon stayed in the panel"
echo "PASS"
