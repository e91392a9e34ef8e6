#!/usr/bin/env bash
# The settings dialog, the folder browser and the About box on a virtual X
# desktop with a window manager: their titles, sizes and places, the keys
# that end them, a mistyped minutes field refused with the dialog open, and a
# screenshot of each (for the README when
# BRELO_SCREENSHOT_DIR names docs/screenshots).
# $1: the brelo program; the dialog preview is built beside the tests.
set -euo pipefail

preview="$(dirname "$1")/tests/brelo_dialog_preview"
shots="${BRELO_SCREENSHOT_DIR:-}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb names its display through a pipe once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
read -r -t 60 number <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$HOME/Pictures"
openbox --sm-disable &
pids+=($!)
timeout 60 bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done' ||
  fail "window manager did not start"

# Prints the visible window titled exactly $1 once there is one (searches
# that meet a window going away mid-search fail, so each is simply repeated).
find_window() {
  local deadline=$((SECONDS + 120)) found
  until found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [[ -n "$found" ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
  echo "$found"
}

# Waits until two looks at the window a moment apart show the same pixels:
# it has finished painting.
wait_until_painted() {
  local previous="" current
  for _ in $(seq 100); do
    current=$(xwd -silent -id "$1" 2>/dev/null | md5sum)
    [[ -n "$previous" && "$current" == "$previous" ]] && return 0
    previous=$current
    sleep 0.2
  done
  fail "window $1 never finished painting"
}

# Starts the preview, waits for its window, checks it is centred and at least
# the given size, saves a screenshot, ends it with `key`; prints its output.
look_at() {
  local mode=$1 title=$2 min_width=$3 min_height=$4 shot=$5 key=$6
  "$preview" "$mode" "$HOME/Pictures" >"$work/$mode.out" 2>"$work/$mode.err" &
  local pid=$!
  pids+=("$pid")
  local window
  # Generous: with both cores busy a Qt program can take long to show its first window.
  window=$(find_window "$title") || fail "no window titled '$title': $(cat "$work/$mode.err")"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ((WIDTH >= min_width && HEIGHT >= min_height)) || fail "$title is ${WIDTH}x${HEIGHT}"
  local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
  ((centre_x > 462 && centre_x < 562 && centre_y > 334 && centre_y < 434)) ||
    fail "$title is not centred: ${X},${Y} ${WIDTH}x${HEIGHT}"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  # Keys go to the active window: wait until it is this one.
  timeout 60 bash -c "until [ \"\$(xdotool getactivewindow 2>/dev/null)\" = $window ]; do sleep 0.1; done" ||
    fail "$title never became the active window"
  if [[ -n "$shots" ]]; then
    wait_until_painted "$window"
    import -window root "$shots/$shot"
  fi
  xdotool key "$key"
  timeout 60 tail --pid="$pid" -f /dev/null || fail "$title did not close on $key"
  cat "$work/$mode.out"
}

out=$(look_at browse "Browse for Folder" 300 300 folder-browser.png Escape)
[[ "$out" == "result=IDCANCEL folder=" ]] || fail "browse: $out"

out=$(look_at settings "Settings For Brelo" 400 90 settings-dialog.png Escape)
[[ "$out" == "applied=0 directory=$HOME/Pictures minutes=10" ]] || fail "settings: $out"

out=$(look_at settings "Settings For Brelo" 400 90 settings-dialog.png Return)
[[ "$out" == "applied=1 directory=$HOME/Pictures minutes=10" ]] || fail "settings with Enter: $out"

# wait_until COMMAND...: runs COMMAND until it succeeds, for up to 60 seconds.
wait_until() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
active_window() { xdotool getactivewindow 2>/dev/null; }
is_active() { [[ "$(active_window)" == "$1" ]]; }
another_is_active() { local now; now=$(active_window) && [[ -n "$now" && "$now" != "$1" ]]; }
not_viewable() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
said_message() { grep -q '^message: ' "$1"; }

# Activates a window and waits until it has the keyboard.
activate() {
  local deadline=$((SECONDS + 60))
  until is_active "$1"; do
    ((SECONDS < deadline)) || fail "window $1 never became the active window"
    xdotool windowactivate "$1" 2>/dev/null
    sleep 0.2
  done
}

# Types into the settings dialog's minutes field, as a person does, a text
# that must be refused: the message box says why, the dialog stays open with
# the field selected, so the number typed next replaces it and OK takes it.
refuse_minutes() {
  local typed=$1 out=$work/refused.out
  "$preview" settings "$HOME/Pictures" >"$out" 2>"$work/refused.err" &
  local pid=$!
  pids+=("$pid")
  local window
  window=$(find_window "Settings For Brelo") || fail "no settings dialog: $(cat "$work/refused.err")"
  activate "$window"
  # The focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
  xdotool key Tab Tab Tab Tab ctrl+a
  xdotool type --delay 20 -- "$typed"
  xdotool key Return
  wait_until said_message "$out" || fail "no message for minutes '$typed': $(cat "$out")"
  local message
  message=$(sed -n 's/^message: //p' "$out")
  [[ "$message" == "Please enter an integer between 1 and 71582." ]] ||
    fail "minutes '$typed' gave the message '$message'"
  wait_until another_is_active "$window" || fail "the message box never took the keyboard"
  local box
  box=$(active_window)
  xdotool key Return
  wait_until not_viewable "$box" || fail "the message box did not close on Return"
  kill -0 "$pid" 2>/dev/null || fail "the settings dialog closed after the message: $(cat "$out")"
  activate "$window"
  xdotool type --delay 20 -- "15"
  xdotool key Return
  timeout 60 tail --pid="$pid" -f /dev/null || fail "the settings dialog did not close on OK"
  grep -q "^applied=1 directory=$HOME/Pictures minutes=15\$" "$out" ||
    fail "after '$typed' and 15: $(cat "$out")"
}

refuse_minutes "abc"
refuse_minutes "0"

out=$(look_at about "About Brelo" 400 300 about-box.png Escape)
[[ "$out" == "closed" ]] || fail "about: $out"

out=$(look_at browse "Browse for Folder" 300 300 folder-browser.png Escape)
[[ "$out" == "result=IDCANCEL folder=" ]] || fail "browse: $out"

echo "dialog windows: ok"
