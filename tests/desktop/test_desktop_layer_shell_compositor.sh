#!/bin/bash
# A Wayland compositor Brelo does not know by name but which offers the
# layer-shell protocol: sway, headless, run through a link of another name,
# with nothing else telling Brelo what it is (no XDG_CURRENT_DESKTOP, SWAYSOCK
# or I3SOCK), so only the compositor's registry shows a way. Brelo's picture
# shows through a swaybg of its own that replaces the compositor's; each
# change asks again and replaces it; after Quit from the bar's menu the
# picture stays and Brelo ends with status 0. sway refuses to run as root:
# the test runs as a user of its own.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/desktop_helpers.sh"
enter_sway_session "$brelo"

# ---- the desktop, under a name no table holds -----------------------------------
mkdir -p "$SESSION_WORK/bin"
ln -s "$(command -v sway)" "$SESSION_WORK/bin/compositor"
start_headless_sway "$SESSION_WORK/bin/compositor"
compositor_name=$(cat "/proc/$SWAY_PID/comm")
[ "$compositor_name" = compositor ] || fail "the compositor runs as '$compositor_name', not under the link's name"

# ---- Brelo's picture through its own swaybg ----------------------------------------
use_picture red
spawn brelo env -u XDG_CURRENT_DESKTOP -u SWAYSOCK -u I3SOCK -u WAYLAND_SOCKET "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 30 item_registered || fail "Brelo's item did not show in waybar's tray"
wait_for 60 screen_is_colour red || { shot layer_shell_not_red; fail "the picture is not on the screen; middle pixel $(pixel 512 384)"; }
shot layer_shell_wallpaper
wait_for 20 one_swaybg_of_its_own || fail "not one swaybg of Brelo's in a session of its own: $(describe_swaybg)"
first=$ONE_SWAYBG
[ "$(parent_of "$first")" = "$brelo_pid" ] || fail "the swaybg is not Brelo's: $(describe_swaybg)"
note_centre "Brelo's own swaybg"

# The next pass, a minute on, asks the compositor again and replaces Brelo's swaybg.
wait_for 150 one_swaybg_other_than "$first" || fail "the next pass did not replace swaybg: $(describe_swaybg)"
screen_is_colour red || { shot layer_shell_gone_on_change; fail "the picture went away when swaybg was replaced"; }
second=$ONE_SWAYBG
[ "$(parent_of "$second")" = "$brelo_pid" ] || fail "the next swaybg ($second) is not Brelo's: $(describe_swaybg)"

# ---- Quit from the bar's menu: the picture stays ------------------------------------
expect_exported_menu
click_exported_entry Quit || fail "the Quit entry could not be clicked"
expect_brelo_exit 0 Quit
note_centre "after Quit"
screen_is_colour red || { shot layer_shell_gone_after_quit; fail "the picture went away after Quit; middle pixel $(pixel 512 384)"; }
wait_for 20 only_swaybg "$second" || fail "Brelo's swaybg did not outlive it: $(describe_swaybg)"
grep -q "brelo:" "$DESKTOP_LOGS/brelo.log" && fail "Brelo complained: $(cat "$DESKTOP_LOGS/brelo.log")"
echo "PASS"
