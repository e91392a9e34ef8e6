#!/bin/bash
# The whole path a person takes, with the mouse and the keyboard only: right
# click on the icon, "Settings...", "...", pick a folder of pictures, OK, and
# the wallpaper changes at once.
set -u
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

make_work_folder
make_pictures

start_virtual_desktop || fail "no virtual desktop"
trap work_cleanup EXIT
start_tray
"$brelo" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the icon did not dock"
colour_is 512 384 red && fail "the wallpaper changed before a folder was chosen"

# Right click on the icon, then "Settings..." (the second entry).
choose_from_tray_menu 2
await_active "Settings For Brelo"

# "...", the folder browser's Home and its one folder, OK, then OK.
choose_pictures_and_ok

wait_for 60 colour_is 512 384 red || fail "the wallpaper did not change; centre pixel: $(pixel 512 384)"

end_brelo_with_sigterm
echo "PASS"
