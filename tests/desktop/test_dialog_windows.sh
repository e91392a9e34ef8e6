#!/usr/bin/env bash
# The settings dialog, the folder browser and the About box on a virtual X
# desktop with a window manager: their titles, sizes and places, the keys
# that end them, a mistyped minutes field refused with the dialog open, and a
# screenshot of each (for the README when
# BRELO_SCREENSHOT_DIR names docs/screenshots).
# $1: the brelo program; the dialog preview is built beside the tests.
set -u
source "$(dirname "$0")/desktop_helpers.sh"

preview="$(dirname "$1")/tests/brelo_dialog_preview"
shots="${BRELO_SCREENSHOT_DIR:-}"
make_work_folder
mkdir -p "$HOME/Pictures"
start_virtual_desktop || fail "no virtual desktop"
trap work_cleanup EXIT
export QT_QPA_PLATFORM=xcb

# Starts the preview, waits for its window, checks it is centred and at least
# the given size, saves a screenshot once it has finished painting, ends it
# with `key`; prints its output.
look_at() {
  local mode=$1 title=$2 min_width=$3 min_height=$4 shot=$5 key=$6
  "$preview" "$mode" "$HOME/Pictures" >"$work/$mode.out" &
  brelo_pid=$!
  # Generous: with both cores busy a Qt program can take long to show its first window.
  wait_for 120 window_shown "$title" ||
    fail "no window titled '$title'; shown: $(list_windows | awk '$3 == 1' | tr '\n' '|');" \
      "the preview: $(ps -o stat=,wchan=,args= -p "$brelo_pid")"
  local window X Y WIDTH HEIGHT
  window=$(window_titled "$title")
  read -r X Y WIDTH HEIGHT < <(window_box "$window")
  ((WIDTH >= min_width && HEIGHT >= min_height)) || fail "$title is ${WIDTH}x${HEIGHT}"
  local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
  ((centre_x > 462 && centre_x < 562 && centre_y > 334 && centre_y < 434)) ||
    fail "$title is not centred: ${X},${Y} ${WIDTH}x${HEIGHT}"
  # The icon the window carries for the title bar and the window list.
  xprop -id "$window" _NET_WM_ICON >"$work/$mode.icon"
  # Keys go to the window that has the keyboard: wait until it is this one.
  await_active "$title"
  if [[ -n "$shots" ]]; then
    wait_until_still "$window" "$work/painted.png" || fail "$title never finished painting"
    screenshot "$shots/$shot"
  fi
  xdotool key "$key"
  wait_for 60 process_gone "$brelo_pid" || fail "$title did not close on $key"
  wait "$brelo_pid"
  brelo_pid=
  cat "$work/$mode.out"
}

out=$(look_at browse "Browse for Folder" 300 300 folder-browser.png Escape)
[[ "$out" == "result=IDCANCEL folder=" ]] || fail "browse: $out"

out=$(look_at settings "Settings For Brelo" 400 90 settings-dialog.png Escape)
[[ "$out" == "applied=0 directory=$HOME/Pictures minutes=10" ]] || fail "settings: $out"

out=$(look_at settings "Settings For Brelo" 400 90 settings-dialog.png Return)
[[ "$out" == "applied=1 directory=$HOME/Pictures minutes=10" ]] || fail "settings with Enter: $out"

# Types into the settings dialog's minutes field, as a person does, a text
# that must be refused: the message box says why, and the dialog stays open
# with the field selected, so the number typed next replaces it and OK takes it.
said_message() { grep -q '^message: ' "$work/refused.out"; }
refuse_minutes() {
  local typed=$1 out=$work/refused.out
  "$preview" settings "$HOME/Pictures" >"$out" &
  brelo_pid=$!
  wait_for 120 window_shown "Settings For Brelo" || fail "no settings dialog"
  await_active "Settings For Brelo"
  # The focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
  xdotool key Tab Tab Tab Tab ctrl+a
  xdotool type --delay 20 -- "$typed"
  xdotool key Return
  wait_for 60 said_message || fail "no message for minutes '$typed': $(cat "$out")"
  local message caption
  message=$(sed -n 's/^message: //p' "$out")
  caption=$(sed -n 's/^caption: //p' "$out")
  [[ "$message" == "Please enter an integer between 1 and 71582." ]] ||
    fail "minutes '$typed' gave the message '$message'"
  await_active "$caption"
  xdotool key Return
  wait_for 60 window_gone "$caption" || fail "the message box did not close on Return"
  process_gone "$brelo_pid" && fail "the settings dialog closed after the message: $(cat "$out")"
  await_active "Settings For Brelo"
  xdotool type --delay 20 -- "15"
  xdotool key Return
  wait_for 60 process_gone "$brelo_pid" || fail "the settings dialog did not close on OK"
  wait "$brelo_pid"
  brelo_pid=
  grep -q "^applied=1 directory=$HOME/Pictures minutes=15\$" "$out" ||
    fail "after '$typed' and 15: $(cat "$out")"
}
refuse_minutes "abc"
refuse_minutes "0"

out=$(look_at about "About Brelo" 400 300 about-box.png Escape)
[[ "$out" == "closed" ]] || fail "about: $out"

out=$(look_at browse "Browse for Folder" 300 300 folder-browser.png Escape)
[[ "$out" == "result=IDCANCEL folder=" ]] || fail "browse: $out"

# The settings dialog and the About box carry Brelo's icon in every size it
# has, not the window manager's generic one.
icon_sizes() { grep -o 'Icon ([0-9]* x [0-9]*)' "$work/$1.icon" | paste -sd' '; }
echo "settings icons: $(icon_sizes settings); About box icons: $(icon_sizes about)"
[[ "$(icon_sizes settings)" == *"(16 x 16)"*"(64 x 64)"* ]] ||
  fail "the settings dialog carries: $(icon_sizes settings)"
cmp -s "$work/settings.icon" "$work/about.icon" ||
  fail "the About box carries $(icon_sizes about), not Brelo's $(icon_sizes settings)"

echo "dialog windows: ok"
