#!/bin/bash
# sway, headless, with waybar's tray (StatusNotifierItem): Brelo runs on the
# Wayland display, its item shows in the bar, its first pass puts the picture
# on the screen through one swaybg, each later pass replaces that swaybg, and
# none is left when Brelo ends. Without swaybg Brelo says once what it lacks
# and keeps running. The bar's menu is the item's exported menu: Brelo's
# entries, and its Quit ends Brelo with status 0. sway refuses to run as root: the test runs as a user of
# its own. Settings come from a prepared settings store: the keyboard and
# mouse tools of X do not reach a Wayland desktop.
set -u
brelo=$(realpath "$1") || exit 1
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop sway sway swaybg grim waybar setpriv dbus-send gdbus convert
SESSION_USER=brelotest SESSION_SHOTS=$(dirname "$brelo")/desktop-screenshots enter_session "$brelo"

# ---- what a person sees -------------------------------------------------------
shot() { screenshot "$DESKTOP_LOGS/$1.png"; }
# This session's swaybg processes (another test's session may run its own).
swaybg_pids() {
  comm -12 <(pgrep -u "$(id -u)" -x swaybg | sort) <(session_pids "BRELO_SESSION_WORK=$SESSION_WORK" | sort)
}
swaybg_count() { swaybg_pids | grep -c .; }
no_swaybg() { [ "$(swaybg_count)" -eq 0 ]; }
# One swaybg, and not the one given.
one_swaybg_other_than() { [ "$(swaybg_count)" -eq 1 ] && [ "$(swaybg_pids)" != "$1" ]; }

watcher_items() {
  dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null
}

# ---- the desktop ---------------------------------------------------------------
cat >"$SESSION_WORK/sway.conf" <<'CONF'
xwayland disable
swaybg_command -
output HEADLESS-1 resolution 1024x768 bg #000000 solid_color
CONF
mkdir -p "$XDG_CONFIG_HOME/waybar"
cat >"$XDG_CONFIG_HOME/waybar/config" <<'CONF'
{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],
  "tray": { "icon-size": 24, "spacing": 4 } }
CONF
wayland_socket() { ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -x 'wayland-[0-9]*' | head -n1; }
wayland_up() { [ -n "$(wayland_socket)" ]; }
watcher_up() { watcher_items >/dev/null; }

export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_SESSION_TYPE=wayland
spawn sway sway -c "$SESSION_WORK/sway.conf"
wait_for 30 wayland_up || fail "sway did not start"
export WAYLAND_DISPLAY=$(wayland_socket) XDG_CURRENT_DESKTOP=sway
spawn waybar waybar
wait_for 30 watcher_up || fail "waybar's tray did not come up"

pictures=$HOME/pictures
mkdir -p "$pictures" "$XDG_CONFIG_HOME/brelo"
convert -size 64x48 xc:red "$pictures/red.jpg"
# One minute between passes.
write_settings "$pictures" 00000001
screen_shows red && fail "the screen is red before Brelo ran"

# ---- without swaybg: one line, no abort -----------------------------------------
mkdir -p "$SESSION_WORK/no-swaybg"
PATH=$SESSION_WORK/no-swaybg spawn brelo-no-swaybg "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
lacking='brelo: sway found, but swaybg is not installed; the wallpaper cannot be set'
said_lacking() { grep -qxF "$lacking" "$DESKTOP_LOGS/brelo-no-swaybg.log"; }
wait_for 30 said_lacking || fail "Brelo did not say what it lacks: $(cat "$DESKTOP_LOGS/brelo-no-swaybg.log")"
wait_for 30 item_registered || fail "Brelo without swaybg did not show its item"
kill -0 "$brelo_pid" || fail "Brelo ended without swaybg"
[ "$(grep -cxF "$lacking" "$DESKTOP_LOGS/brelo-no-swaybg.log")" -eq 1 ] || fail "the line was said more than once"
no_swaybg || fail "a swaybg runs although none is installed"
kill -TERM "$brelo_pid"
expect_brelo_exit 0 "SIGTERM without swaybg"

# ---- with swaybg ----------------------------------------------------------------
spawn brelo "$brelo"
brelo_pid=${DESKTOP_PIDS[-1]}
wait_for 30 item_registered || fail "Brelo's item did not show in waybar's tray"
wait_for 60 screen_shows red || { shot sway_not_red; fail "the picture is not on the screen; middle pixel $(pixel 512 384)"; }
shot sway_wallpaper
[ "$(swaybg_count)" -eq 1 ] || fail "$(swaybg_count) swaybg run after the first pass"
first=$(swaybg_pids)

# The next pass, a minute on, replaces the swaybg and keeps the picture.
wait_for 150 one_swaybg_other_than "$first" || fail "the next pass did not replace swaybg ($(swaybg_pids | tr '\n' ' '))"
screen_shows red || fail "the picture went away when swaybg was replaced"

# The menu the bar shows: the item's exported menu with Brelo's entries.
# "Quit" clicked there, as the bar does on a choice, ends Brelo with status 0.
item_registered || fail "no bus name of Brelo's item"
expect_exported_menu
quit_id=$(exported_entry_id Quit) && [ -n "$quit_id" ] || fail "no Quit entry in the exported menu"
exported_menu_call Event "$quit_id" clicked '<0>' 0 >/dev/null || fail "the Quit entry could not be clicked"
expect_brelo_exit 0 Quit
wait_for 20 no_swaybg || fail "swaybg was left running after Brelo ended: $(ps -o pid=,stat=,ppid=,comm= -p "$(swaybg_pids | head -n1)")"
grep -q "brelo:" "$DESKTOP_LOGS/brelo.log" && fail "Brelo complained: $(cat "$DESKTOP_LOGS/brelo.log")"
echo "PASS"
