#!/bin/bash
# Eight wallpaper changes in a row on a real Cinnamon session, by new Brelos
# and by Settings and OK: each shows its own picture within 3 s and keeps it,
# and no older picture ever shows on the way.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_cinnamon
enter_session "$@"
brelo=$(realpath "$1")

start_cinnamon
show_change_sequence cinnamon_wallpaper_record
