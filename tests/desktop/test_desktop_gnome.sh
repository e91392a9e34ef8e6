#!/bin/bash
# Brelo on a real GNOME Shell (X11 session, software rendering) with the
# AppIndicator extension that Debian ships. The icon shows in the top bar, a
# right click shows Brelo's menu, a double click opens one settings dialog,
# Settings -> OK puts the picture on the screen, and Quit ends Brelo with
# status 0.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
extension=ubuntu-appindicators@ubuntu.com
require_desktop "GNOME Shell" gnome-shell gsettings dconf "/usr/share/gnome-shell/extensions/$extension"
enter_session "$@"
brelo=$(realpath "$1")
shots=$(dirname "$brelo")/desktop-screenshots
mkdir -p "$shots"

export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome \
  XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1
start_x
start_system_bus
update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
  LIBGL_ALWAYS_SOFTWARE

# The extension is on before the shell starts, as in a session that enabled it.
gsettings set org.gnome.shell enabled-extensions "['$extension']" || fail "gsettings failed"
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
# The shell's banner about a session as root would cover part of the menu's place.
gsettings set org.gnome.desktop.notifications show-banners false
[ "$(dconf read /org/gnome/shell/enabled-extensions)" = "['$extension']" ] ||
  fail "the setting did not reach the private dconf"

spawn gnome-shell gnome-shell --x11 --replace
wait_for_bus_name 120 org.gnome.Shell || fail "GNOME Shell did not start"
wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the AppIndicator extension did not start"
# The shell opens in the overview once it has started; Escape then goes to
# the desktop, as a person would.
overview_shown() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
    grep -q true
}
overview_left() {
  overview_shown || return 0
  xdotool key Escape
  return 1
}
wait_for 120 overview_shown || fail "the shell did not open its overview"
wait_for 60 overview_left || fail "the overview did not close on Escape"

# The top bar runs along the top of the screen.
panel_strip="${SCREEN_WIDTH}x40+0+0"
dock_brelo_in "$panel_strip" "the extension" "the top bar"

double_click_opens_one_settings_dialog

# Settings... from the menu shows the picture; Quit ends Brelo.
set_picture_and_quit_by_menu "$shots/gnome"
