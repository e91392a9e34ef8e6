#!/bin/bash
# sway, headless, with waybar's tray (StatusNotifierItem) and a background in
# its config, as a real config has. Brelo runs on the Wayland display and its
# item shows in the bar. With sway's IPC socket in SWAYSOCK, Brelo's picture
# replaces sway's own background; without it (as on labwc or river) Brelo
# runs a swaybg of its own in a session of its own. Either way the picture
# stays on the screen after Quit, SIGTERM or a crash, one swaybg draws it, and
# the next Brelo replaces it. Without swaybg Brelo says once what it lacks and
# keeps running. The bar's menu is the item's exported menu: Brelo's entries,
# and its Quit ends Brelo with status 0. sway refuses to run as root: the test
# runs as a user of its own. Settings come from a prepared settings store: the
# keyboard and mouse tools of X do not reach a Wayland desktop.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/desktop_helpers.sh"
enter_sway_session "$brelo"

# ---- the desktop ---------------------------------------------------------------
start_headless_sway
export XDG_CURRENT_DESKTOP=sway
mkdir -p "$XDG_CONFIG_HOME/brelo"

# ---- without swaybg: one line, no abort -----------------------------------------
use_picture red
mkdir -p "$SESSION_WORK/no-swaybg"
PATH=$SESSION_WORK/no-swaybg spawn brelo-no-swaybg "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
lacking='brelo: sway found, but swaybg is not installed; the wallpaper cannot be set'
said_lacking() { grep -qxF "$lacking" "$DESKTOP_LOGS/brelo-no-swaybg.log"; }
wait_for 30 said_lacking || fail "Brelo did not say what it lacks: $(cat "$DESKTOP_LOGS/brelo-no-swaybg.log")"
wait_for 30 item_registered || fail "Brelo without swaybg did not show its item"
kill -0 "$brelo_pid" || fail "Brelo ended without swaybg"
[ "$(grep -cxF "$lacking" "$DESKTOP_LOGS/brelo-no-swaybg.log")" -eq 1 ] || fail "the line was said more than once"
one_swaybg_of_sway || fail "a swaybg other than sway's runs although none is installed: $(describe_swaybg)"
kill -TERM "$brelo_pid"
expect_brelo_exit 0 "SIGTERM without swaybg"

# ---- without sway's IPC, as on labwc or river: Brelo's own swaybg ----------------
# The picture shows through Brelo's swaybg, which ended sway's; the next pass,
# a minute on, replaces Brelo's swaybg; after SIGTERM the picture stays.
spawn brelo-own-swaybg "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 60 screen_is_colour red || { shot sway_not_red; fail "the picture is not on the screen; middle pixel $(pixel 512 384)"; }
wait_for 20 one_swaybg_of_its_own || fail "not one swaybg of Brelo's in a session of its own: $(describe_swaybg)"
first=$ONE_SWAYBG
[ "$(parent_of "$first")" = "$brelo_pid" ] || fail "the swaybg is not Brelo's: $(describe_swaybg)"
wait_for 150 one_swaybg_other_than "$first" || fail "the next pass did not replace swaybg: $(describe_swaybg)"
screen_is_colour red || fail "the picture went away when swaybg was replaced"
second=$ONE_SWAYBG
kill -TERM "$brelo_pid"
expect_brelo_exit 0 SIGTERM
note_centre "Brelo's own swaybg, after SIGTERM"
screen_is_colour red || { shot sway_gone_after_sigterm; fail "the picture went away with Brelo; middle pixel $(pixel 512 384)"; }
wait_for 20 only_swaybg "$second" || fail "Brelo's swaybg did not outlive it: $(describe_swaybg)"

# The next Brelo replaces that swaybg with its own; after a crash its picture stays.
use_picture green
spawn brelo-crashing "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 60 screen_is_colour green || { shot sway_not_green; fail "the next Brelo's picture did not show; middle pixel $(pixel 512 384)"; }
wait_for 20 one_swaybg_other_than "$second" || fail "the earlier Brelo's swaybg was not replaced: $(describe_swaybg)"
kill -KILL "$brelo_pid"
expect_brelo_exit 137 "a crash (SIGKILL)"
note_centre "the next Brelo's swaybg, after a crash"
screen_is_colour green || { shot sway_gone_after_crash; fail "the picture went away with a crash; middle pixel $(pixel 512 384)"; }
one_swaybg_of_its_own || fail "Brelo's swaybg did not outlive a crash: $(describe_swaybg)"

# ---- through sway's IPC ------------------------------------------------------------
# sway replaces its background with Brelo's picture and draws it with a
# swaybg of its own; the crashed Brelo's swaybg is ended.
use_picture blue
SWAYSOCK=$SWAY_IPC spawn brelo "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 30 item_registered || fail "Brelo's item did not show in waybar's tray"
wait_for 60 screen_is_colour blue || { shot sway_not_blue; fail "sway did not take the picture; middle pixel $(pixel 512 384)"; }
shot sway_wallpaper
wait_for 20 one_swaybg_of_sway || fail "not one swaybg, sway's: $(describe_swaybg)"

# The menu the bar shows: the item's exported menu with Brelo's entries.
# "Quit" clicked there, as the bar does on a choice, ends Brelo with status 0.
item_registered || fail "no bus name of Brelo's item"
expect_exported_menu
click_exported_entry Quit || fail "the Quit entry could not be clicked"
expect_brelo_exit 0 Quit
note_centre "through sway's IPC, after Quit"
screen_is_colour blue || { shot sway_gone_after_quit; fail "the picture went away after Quit; middle pixel $(pixel 512 384)"; }
one_swaybg_of_sway || fail "not one swaybg, sway's, after Quit: $(describe_swaybg)"
[ -z "$(own_pids brelo)" ] || fail "Brelo is still running: $(own_pids brelo)"
for log in brelo-own-swaybg brelo-crashing brelo; do
  grep -q "brelo:" "$DESKTOP_LOGS/$log.log" && fail "Brelo complained: $(cat "$DESKTOP_LOGS/$log.log")"
done
echo "PASS"
