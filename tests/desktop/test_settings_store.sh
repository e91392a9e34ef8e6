#!/bin/bash
# The settings store on the real desktop:
# - a store edited by hand (byte order mark, CR LF line ends, comments after
#   the end mark, no final newline) is read as it stands and left alone;
# - a damaged store is kept aside, and a message box tells the user so;
# - a store that cannot be written is still read, and OK in the settings
#   dialog then shows a message box, while the new folder is used at once.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_root_window_desktop
export HOME=$work/home
mkdir -p "$HOME" "$work/red" "$work/blue"
convert -size 64x48 xc:red "$work/red/red.jpg" || fail "cannot make the red picture"
convert -size 64x48 xc:blue "$work/blue/blue.jpg" || fail "cannot make the blue picture"
store=$XDG_CONFIG_HOME/brelo/registry.txt

# Near the bottom left corner, clear of the dialogs and boxes in the middle.
corner_colour() { colour_at 60 700; }
corner_is() { colour_is 60 700 "$1"; }
damaged_copies() { find "$XDG_CONFIG_HOME/brelo" -name 'registry.txt.damaged-*' | wc -l; }
run_brelo() {
  "$@" "$brelo" 2>"$work/brelo.err" &
  brelo_pid=$!
  wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
}

echo "--- edited by hand"
printf '\xEF\xBB\xBF# my settings\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\r\n"Image Directory"="%s"\r\n"Rotate Time"=dword:0000000a\r\n# end\r\n\r\n# changed by hand' \
  "$work/red" >"$store"
cp "$store" "$work/edited"
run_brelo
wait_for 60 corner_is red || fail "the folder in the edited store was not used: $(corner_colour)"
window_shown brelo && fail "a message box showed for a store edited by hand"
end_brelo_with_sigterm
[ "$(damaged_copies)" -eq 0 ] || fail "the edited store was set aside"
# The icon's wallpaper record is the one change Brelo makes to the store.
grep -q 'Image Directory.*red' "$store" || fail "the folder was lost: $(cat "$store")"

echo "--- damaged"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s' "$work/red" >"$store"
run_brelo
wait_for 60 window_shown brelo || fail "no message box about the damaged store"
[ "$(damaged_copies)" -eq 1 ] || fail "the damaged store was not kept aside"
copy=$(find "$XDG_CONFIG_HOME/brelo" -name 'registry.txt.damaged-*')
[[ "$(cat "$copy")" == *'"Image Directory"="'"$work/red" ]] || fail "the copy is not the damaged file"
await_active brelo
xdotool key Return
wait_for 30 window_gone brelo || fail "the message box did not close"
end_brelo_with_sigterm
[ "$(damaged_copies)" -eq 1 ] || fail "the user was told more than once"

echo "--- cannot be written"
write_settings "$work/red" 0000000a
before=$(cat "$store")
chmod 0444 "$store"
chmod 0555 "$XDG_CONFIG_HOME/brelo"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # Root writes anywhere: run Brelo as a user the permissions hold for.
  chmod 0755 "$work" "$HOME" "$XDG_CONFIG_HOME" "$work/red" "$work/blue"
  mkdir -p "$XDG_DATA_HOME" && chown -R 65534:65534 "$XDG_DATA_HOME" "$HOME"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run_brelo "${as_user[@]}"
wait_for 60 corner_is red || fail "a store that cannot be written was not read: $(corner_colour)"
choose_from_tray_menu 2
await_active "Settings For Brelo"
# Focus starts on OK; Tab Tab reaches the folder.
xdotool key Tab Tab ctrl+a type "$work/blue"
xdotool key Return
wait_for 60 window_shown brelo || fail "no message box about the failed save"
wait_for 60 corner_is blue || fail "the new folder was not used: $(corner_colour)"
[ "$(cat "$store")" = "$before" ] || fail "the store changed"
await_active brelo
xdotool key Return
wait_for 30 window_gone brelo || fail "the message box did not close"
end_brelo_with_sigterm
chmod 0700 "$XDG_CONFIG_HOME/brelo"
echo "PASS"
