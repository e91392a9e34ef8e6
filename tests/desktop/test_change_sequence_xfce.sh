#!/bin/bash
# Eight wallpaper changes in a row on a real Xfce desktop (xfdesktop), by new
# Brelos and by Settings and OK: each shows its own picture within 3 s and
# keeps it, and no older picture ever shows on the way.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop Xfce xfwm4 xfce4-panel xfdesktop xfconf-query
enter_session "$@"
brelo=$(realpath "$1")

start_xfce
wait_for 60 class_shown xfdesktop || fail "xfdesktop did not draw the desktop"
show_change_sequence xfce_wallpaper_record
