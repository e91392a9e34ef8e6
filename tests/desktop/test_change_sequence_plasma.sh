#!/bin/bash
# Eight wallpaper changes in a row on a real KDE Plasma desktop (5 or 6 as
# installed, X11), by new Brelos and by Settings and OK: each shows its own
# picture within 3 s and keeps it, and no older picture ever shows on the way.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_plasma_session "$@"
brelo=$(realpath "$1")

start_plasma_x11
show_change_sequence plasma_wallpaper_record
