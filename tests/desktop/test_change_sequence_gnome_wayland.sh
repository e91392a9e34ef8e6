#!/bin/bash
# Eight wallpaper changes in a row on a real GNOME Shell as a headless Wayland
# compositor, Brelo a native Wayland client, by new Brelos and by Settings and
# OK: each shows its own picture within 3 s and keeps it, and no older
# picture ever shows on the way. GNOME remembers the pictures it has read by
# file name; the screen is read back through the shell.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_gnome_shell
require_desktop "GNOME Shell" gdbus
enter_session "$@"
brelo=$(realpath "$1")

start_gnome_shell_wayland "$GNOME_TRAY_EXTENSION"
show_change_sequence gnome_wallpaper_record
