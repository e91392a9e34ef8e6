#!/bin/bash
# Eight wallpaper changes in a row on a real MATE desktop (caja), by new
# Brelos and by Settings and OK: each shows its own picture within 3 s and
# keeps it, and no older picture ever shows on the way.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_desktop MATE mate-panel caja marco gsettings
enter_session "$@"
brelo=$(realpath "$1")

start_mate
show_change_sequence mate_wallpaper_record
