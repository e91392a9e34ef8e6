#!/bin/bash
# Eight wallpaper changes in a row on KDE Plasma 6 in a Wayland session
# (kwin_wayland), by new Brelos, native Wayland clients, and by Settings and
# OK: each shows its own picture within 3 s and keeps it, and no older
# picture ever shows on the way. The screen is read from KWin's output.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_plasma_wayland_session "$@"
brelo=$(realpath "$1")

start_plasma_wayland
show_change_sequence plasma_wallpaper_record
