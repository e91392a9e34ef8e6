#!/usr/bin/env bash
# The settings dialog, the folder browser and the About box on a virtual X
# desktop with a window manager: their titles, sizes and places, the keys
# that end them, and a screenshot of each (for the README when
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
  "$preview" "$mode" "$HOME/Pictures" >"$work/$mode.out" &
  local pid=$!
  pids+=("$pid")
  local window=""
  # Generous: with both cores busy a Qt program can take long to show its
  # first window. Searched afresh each time: a search fails when a window it
  # walks past vanishes (Qt makes and ends windows as it starts).
  local deadline=$((SECONDS + 120))
  until window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) &&
    [[ -n "$window" ]]; do
    ((SECONDS < deadline)) || fail "no window titled '$title'"
    sleep 0.1
  done
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ((WIDTH >= min_width && HEIGHT >= min_height)) || fail "$title is ${WIDTH}x${HEIGHT}"
  local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
  ((centre_x > 462 && centre_x < 562 && centre_y > 334 && centre_y < 434)) ||
    fail "$title is not centred: ${X},${Y} ${WIDTH}x${HEIGHT}"
  # The icon the window carries for the title bar and the window list.
  xprop -id "$window" _NET_WM_ICON >"$work/$mode.icon"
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
