#!/bin/bash
# Brelo in a GNOME Shell Wayland session, the default of today's GNOME: the
# shell runs headless on a virtual monitor with the AppIndicator extension
# that Debian ships, and Brelo runs as a native Wayland client. Its item
# registers, its exported menu has Brelo's three entries, "Settings..." chosen
# there opens the settings dialog, OK in it puts Brelo's bitmap in the
# background settings (light and dark style), and "Quit" chosen there ends
# Brelo with status 0. The keyboard of X does not reach Wayland windows: the
# keys come from a virtual keyboard of the shell's, as a person's keys do.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
require_gnome_shell
require_desktop "GNOME Shell" gdbus
enter_session "$@"
brelo=$(realpath "$1")

start_gnome_shell_wayland "$GNOME_TRAY_EXTENSION"
note "the shell has started and shows the desktop"

make_pictures
# An hour between passes: only Brelo's start and OK change the picture here.
write_settings "$PICTURES" 0000003c
launch_brelo
wait_for 60 item_registered || fail "Brelo's item did not register with the extension"
expect_exported_menu
note "Brelo's item $ITEM exports its menu"

uri() { gsettings get org.gnome.desktop.background "$1" | tr -d "'"; }
# Both styles show a name Brelo gives its bitmap, and that file is a BMP.
shows_brelos_bitmap() {
  local light dark
  light=$(uri picture-uri)
  dark=$(uri picture-uri-dark)
  [[ $light =~ ^file:///.*/zidovarer-[0-9]+\.bmp$ ]] && [ "$light" = "$dark" ] &&
    [ "$(head -c2 "${light#file://}" 2>/dev/null)" = BM ]
}
wait_for 60 shows_brelos_bitmap || fail "Brelo's first pass did not set the background: $(uri picture-uri) $(uri picture-uri-dark)"
# Another picture meanwhile, so that OK is seen to set Brelo's again.
gsettings set org.gnome.desktop.background picture-uri 'file:///usr/share/pixmaps/debian-logo.png'
gsettings set org.gnome.desktop.background picture-uri-dark 'file:///usr/share/pixmaps/debian-logo.png'

wait_for 30 click_exported_entry "Settings..." || fail "Settings... could not be chosen in the exported menu"
wait_for 60 window_shown "Settings For Brelo" || fail "Settings... opened no dialog; windows: $(shell_window_titles)"
note "the settings dialog is open"
await_active "Settings For Brelo"
# The keyboard starts on OK.
press_keys Return
wait_for 30 window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
wait_for 60 shows_brelos_bitmap || fail "OK did not set the background: $(uri picture-uri) $(uri picture-uri-dark)"
note "OK set picture-uri and picture-uri-dark to $(uri picture-uri)"
wait_for 60 screen_shows red || fail "the picture is not on the screen; middle pixel: $(pixel 512 384)"
note "the picture is on the screen"

quit_by_exported_menu
note "PASS"
