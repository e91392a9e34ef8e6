#!/bin/bash
# The whole path a person takes, with the mouse and the keyboard only: right
# click on the icon, "Settings...", "...", pick a folder of pictures, OK, and
# the wallpaper changes at once.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/virtual_desktop.sh"
source "$here/tray_helpers.sh"

make_work_folder
mkdir -p "$HOME/pictures"
convert -size 64x48 xc:red "$HOME/pictures/red.jpg"

centre_pixel() { import -window root -crop 1x1+512+384 txt:- 2>/dev/null | tail -n1; }
root_is_red() { centre_pixel | grep -q 'srgb(25[0-5],0,0)\|#FF0000\|#FE0000'; }

vd_start || fail "no virtual desktop"
trap work_cleanup EXIT
vd_start_tray
"$brelo" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the icon did not dock"
root_is_red && fail "the wallpaper changed before a folder was chosen"

# Right click on the icon, then "Settings..." (the second entry).
choose_from_tray_menu 2
await_active "Settings For Brelo"

# Focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
xdotool key Tab Tab Tab space
await_active "Browse for Folder"
# Desktop > Computer > "/", Home: open Home and take its one folder.
xdotool key Down Down Down Right Down Return
browser_gone() { ! window_shown "Browse for Folder"; }
wait_for 30 browser_gone || fail "the folder browser did not close with OK"

# Back in the settings dialog, on "...": Tab to the minutes, Tab to OK, press it.
window_shown "Settings For Brelo" || fail "the settings dialog closed with the folder browser"
await_active "Settings For Brelo"
xdotool key Tab Tab space
settings_gone() { ! window_shown "Settings For Brelo"; }
wait_for 30 settings_gone || fail "the settings dialog did not close with OK"

wait_for 60 root_is_red || fail "the wallpaper did not change; centre pixel: $(centre_pixel)"
grep -q "pictures" "$XDG_CONFIG_HOME/brelo/registry.txt" || fail "the folder was not saved"

kill -TERM "$brelo_pid"
wait_for 30 process_gone "$brelo_pid" || fail "Brelo did not end on SIGTERM"
wait "$brelo_pid"
status=$?
brelo_pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
