#!/bin/bash
# Shared by the desktop tests that watch Brelo set the root window's
# background: a virtual desktop with a tray and no desktop shell, a work
# folder with its own settings store, and Brelo ended on exit.
#   source root_window_helpers.sh
#   rw_start PICTURES_FOLDER ROTATE_MINUTES_HEX   # after the pictures are made
# Sets `work`; `brelo_pid` names a running Brelo, killed on exit.
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/virtual_desktop.sh"
source "$here/tray_helpers.sh"

make_work_folder

# The virtual desktop, and the environment of a desktop without a shell of
# its own, so the wallpaper goes to the root window.
rw_start_desktop() {
  vd_start || fail "no virtual desktop"
  trap work_cleanup EXIT
  vd_start_tray
  unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
  export QT_QPA_PLATFORM=xcb
}

# Each wallpaper set on the root window is a new pixmap named by this
# property: its id, or "none" while the root window has no such property
# (whatever words xprop uses to say so).
root_pixmap() {
  xprop -root _XROOTPMAP_ID 2>/dev/null |
    awk '/^_XROOTPMAP_ID\(PIXMAP\): pixmap id # 0x[0-9a-f]+$/ { print $NF; found = 1 }
         END { if (!found) print "none" }'
}
root_pixmap_is_not() { [ "$(root_pixmap)" != "$1" ]; }
