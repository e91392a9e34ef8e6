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
extension=ubuntu-appindicators@ubuntu.com
require_desktop "GNOME Shell" gnome-shell gsettings dconf gdbus "/usr/share/gnome-shell/extensions/$extension"
enter_session "$@"
brelo=$(realpath "$1")

export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome \
  XDG_SESSION_TYPE=wayland LIBGL_ALWAYS_SOFTWARE=1
start_system_bus
update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
  LIBGL_ALWAYS_SOFTWARE

# The shell answers the test's questions (its windows, its keyboard) through
# its Eval call, which only a shell in unsafe mode serves: a small extension
# of the test's own turns that on, in this private home only.
helper=brelo-test-eval@brelo.invalid
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions/$helper"
cat >"$XDG_DATA_HOME/gnome-shell/extensions/$helper/metadata.json" <<JSON
{ "uuid": "$helper", "name": "Brelo test: Eval", "description": "Lets the test ask the shell",
  "shell-version": ["43"] }
JSON
cat >"$XDG_DATA_HOME/gnome-shell/extensions/$helper/extension.js" <<'JS'
function init() {
  return {
    enable() { global.context.unsafe_mode = true; },
    disable() { global.context.unsafe_mode = false; },
  };
}
JS
gsettings set org.gnome.shell enabled-extensions "['$extension', '$helper']" || fail "gsettings failed"
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell disable-extension-version-validation true
gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
gsettings set org.gnome.desktop.notifications show-banners false

spawn gnome-shell gnome-shell --wayland --headless --no-x11 --virtual-monitor 1920x1080
wait_for_bus_name 120 org.gnome.Shell || fail "GNOME Shell did not start"
wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the AppIndicator extension did not start"

# shell_eval JS: the value of JS in the shell (a string without its quotes),
# printed; fails when the shell refuses.
shell_eval() {
  local reply
  reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>&1) || return 1
  [[ $reply == "(true, "* ]] || return 1
  reply=${reply#"(true, '"}
  reply=${reply%"')"}
  reply=${reply#\"}
  echo "${reply%\"}"
}
shell_answers() { [ "$(shell_eval '1 + 1')" = 2 ]; }
wait_for 60 shell_answers || fail "the shell does not answer Eval: $(gdbus call --session --dest org.gnome.Shell \
  --object-path /org/gnome/Shell --method org.gnome.Shell.Eval '1' 2>&1)"
window_titles() { shell_eval 'global.get_window_actors().map(a => a.meta_window.get_title()).join("|")'; }
window_shown() { window_titles | tr '|' '\n' | grep -qxF "$1"; }
window_gone() { ! window_shown "$1"; }
focused_title() { shell_eval 'global.display.focus_window ? global.display.focus_window.get_title() : ""'; }
# focus_window TITLE: the window gets the keyboard, as a click on it would give.
# A window still being mapped may not take it yet: then it is asked again.
focus_window() {
  window_focused() {
    [ "$(focused_title)" = "$1" ] && return 0
    shell_eval "global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === '$1')
      .activate(global.get_current_time())" >/dev/null
    [ "$(focused_title)" = "$1" ]
  }
  wait_for 30 window_focused "$1" || fail "\"$1\" did not get the keyboard (focus: $(focused_title))"
}
# The shell opens in the overview once its start-up animation is over, and
# keeps the keyboard there: then it goes to the desktop, as Escape takes a
# person there.
started_up() { [ "$(shell_eval 'imports.ui.main.layoutManager._startingUp')" = false ]; }
overview_shown() { [ "$(shell_eval 'imports.ui.main.overview.visible')" = true ]; }
overview_left() {
  overview_shown || return 0
  shell_eval 'imports.ui.main.overview.hide(); true' >/dev/null
  return 1
}
wait_for 60 started_up || fail "the shell did not finish starting up"
note "the shell has started; overview shown: $(shell_eval 'imports.ui.main.overview.visible')"
wait_for 60 overview_left || fail "the overview did not close"

# A headless shell has no keyboard, and its clients get none: a virtual one,
# made before Brelo starts, is the session's keyboard from then on.
shell_eval "global._breloKeyboard = imports.gi.Clutter.get_default_backend().get_default_seat()
  .create_virtual_device(imports.gi.Clutter.InputDeviceType.KEYBOARD_DEVICE); true" >/dev/null ||
  fail "the shell made no virtual keyboard"
# press KEY...: each key pressed and released on that keyboard.
press() {
  local key
  for key in "$@"; do
    shell_eval "const Clutter = imports.gi.Clutter, GLib = imports.gi.GLib;
      global._breloKeyboard.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$key, Clutter.KeyState.PRESSED);
      global._breloKeyboard.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$key, Clutter.KeyState.RELEASED);
      true" >/dev/null || fail "the shell did not press $key"
  done
}

# ---- Brelo, a native Wayland client ---------------------------------------------
make_pictures
mkdir -p "$XDG_CONFIG_HOME/brelo"
# An hour between passes: only Brelo's start and OK change the picture here.
write_settings "$PICTURES" 0000003c
export WAYLAND_DISPLAY=wayland-0
QT_QPA_PLATFORM=wayland "$brelo" >"$DESKTOP_LOGS/brelo.log" 2>&1 &
brelo_pid=$!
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

# menu_event LABEL: the entry chosen in the exported menu, as the extension sends it.
menu_event() {
  local menu layout id
  menu=$(item_property Menu | grep -o "objectpath '[^']*'" | cut -d"'" -f2)
  layout=$(gdbus call --session --dest "$ITEM" --object-path "$menu" \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 "[]")
  # Labels carry mnemonic marks ("_Quit"); a person reads them without.
  id=$(grep -o "([0-9]*, {[^}]*'label': <'[^']*'>" <<<"$layout" |
    sed "s/^(\([0-9]*\), .*'label': <'\([^']*\)'>\$/\1 \2/" | tr -d _ |
    awk -v label="$1" '{ id = $1; sub(/^[0-9]* /, ""); if ($0 == label) print id }')
  [ -n "$id" ] || fail "no entry \"$1\" in the exported menu"
  gdbus call --session --dest "$ITEM" --object-path "$menu" \
    --method com.canonical.dbusmenu.Event -- "$id" clicked '<0>' 0 >/dev/null ||
    fail "the entry \"$1\" could not be chosen"
}

menu_event "Settings..."
wait_for 60 window_shown "Settings For Brelo" || fail "Settings... opened no dialog; windows: $(window_titles)"
note "the settings dialog is open"
focus_window "Settings For Brelo"
# The keyboard starts on OK.
press Return
wait_for 30 window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
wait_for 60 shows_brelos_bitmap || fail "OK did not set the background: $(uri picture-uri) $(uri picture-uri-dark)"
note "OK set picture-uri and picture-uri-dark to $(uri picture-uri)"

menu_event "Quit"
expect_brelo_exit 0 "Quit in the exported menu"
note "PASS"
