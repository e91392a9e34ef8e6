#!/bin/bash
# The one library of the desktop tests: waiting, finding windows, the tray
# menu, clicks, pixels and paint, the virtual desktop, a test's own folders,
# and the private sessions that whole desktops run in.
#
#   source "$(dirname "$0")/desktop_helpers.sh"    # $1 is the brelo program
#
# Rules every helper keeps, so that a test does not flake on a busy machine:
# - waits are for a condition up to a generous deadline, never a fixed sleep;
# - windows are found through `list_windows`, which leaves out a window that
#   goes away while the list is made (Qt makes and ends short-lived windows
#   while a dialog opens): such a window reads as "not yet", never as "none";
#   nothing calls `xdotool search`;
# - a menu is known by what it is (a pop-up that holds the keyboard and is big
#   enough for its entries), never by being a new window of Brelo's;
# - a click that should open a menu or a dialog is given again while nothing
#   shows, as a person would, up to the deadline.
#
# Run by hand, the file starts a virtual desktop with a tray, then its arguments:
#   tests/desktop/desktop_helpers.sh build/brelo

# The helper programs built beside the tests (brelo_list_windows, ...).
DESKTOP_TOOLS=${DESKTOP_TOOLS:-$(cd "$(dirname "${1:-.}")" 2>/dev/null && pwd)/tests}
SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
# Set where only the desktop's shell can read the screen (GNOME on Wayland).
SCREEN_THROUGH_SHELL=

# ---- Basics ------------------------------------------------------------------

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip_test() {
  echo "SKIPPED: $*"
  exit 77
}

# note MESSAGE: a step of the test, with the seconds since it started.
note() { echo "[${SECONDS}s] $*"; }

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or time runs out.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# True while another client holds the keyboard, as an open pop-up menu does.
keyboard_grabbed() { "$DESKTOP_TOOLS/brelo_keyboard_grabbed"; }

# ---- Windows -----------------------------------------------------------------

# list_windows: every window, one a line:
#   ID PARENT VIEWABLE X Y WIDTH HEIGHT OVERRIDE TYPE INSTANCE CLASS TITLE
# (see helpers/list_windows.cpp). Fails only without a display.
list_windows() { "$DESKTOP_TOOLS/brelo_list_windows"; }

# find_windows title|class|type VALUE: the shown windows whose title is
# exactly VALUE, whose WM_CLASS (either part, any case) is VALUE, or whose
# window type is VALUE (popup_menu, dock, ...), one id a line. The frames
# that GNOME's window manager draws in a client of its own (mutter-x11-frames)
# carry the title of the window they frame, and are left out.
find_windows() {
  local listing
  listing=$(list_windows) || return 1
  awk -v field="$1" -v value="$2" '
    $3 != 1 || seen[$1]++ || $10 == "mutter-x11-frames" { next }
    field == "title" { title = $0; for (i = 1; i <= 11; i++) sub(/^[^ ]* /, "", title)
                       if (title == value) print $1 }
    field == "class" && (tolower($10) == tolower(value) || tolower($11) == tolower(value)) { print $1 }
    field == "type" && $9 == value { print $1 }' <<<"$listing"
}

# The first shown window titled exactly $1; fails when there is none.
window_titled() {
  local windows
  windows=$(find_windows title "$1") && [ -n "$windows" ] || return 1
  head -n1 <<<"$windows"
}
window_count() { find_windows title "$1" | grep -c .; }
window_shown() { window_titled "$1" >/dev/null; }
# No window titled $1 in two lists in a row: a window the window manager is
# moving into its frame can be missing from one list.
window_gone() {
  local listed
  listed=$(find_windows title "$1") && [ -z "$listed" ] || return 1
  listed=$(find_windows title "$1") && [ -z "$listed" ]
}
class_shown() { [ -n "$(find_windows class "$1")" ]; }

# window_box ID: "X Y WIDTH HEIGHT" of the window, on the screen.
window_box() {
  list_windows | awk -v id="$1" '$1 == id { print $4, $5, $6, $7; found = 1; exit } END { exit !found }'
}
window_viewable() { list_windows | awk -v id="$1" '$1 == id && $3 == 1 { found = 1 } END { exit !found }'; }

# one_window_for SECONDS TITLE: exactly one window titled TITLE, and no second
# one turns up within SECONDS.
one_window_for() {
  local deadline=$((SECONDS + $1)) count
  while [ "$SECONDS" -lt "$deadline" ]; do
    count=$(window_count "$2")
    [ "$count" -eq 1 ] || { echo "$count windows named \"$2\"" >&2; return 1; }
    sleep 0.2
  done
}

# ---- The keyboard --------------------------------------------------------------

# press_keys KEY...: each key (an X keysym name) pressed and released.
press_keys() { xdotool key "$@"; }

# True when the window $1 has the keyboard: the active window, or the focus.
window_has_keyboard() {
  [ -n "$1" ] || return 1
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] ||
    [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]
}

# focus_window ID: the window gets the keyboard before a test types: on a busy
# machine the window manager may still be giving it the focus. Asks the window
# manager, and after a while sets the focus itself.
focus_window() {
  local window=$1 deadline=$((SECONDS + 60)) tries=0
  until window_has_keyboard "$window"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    if ((tries++ % 2 == 0)); then
      xdotool windowactivate "$window" 2>/dev/null
    else
      xdotool windowfocus "$window" 2>/dev/null
    fi
    wait_for 5 window_has_keyboard "$window" && return 0
  done
}

# await_active TITLE: waits until a window titled TITLE is shown and has the
# keyboard, so typed keys reach it.
await_active() {
  wait_for 60 window_shown "$1" || fail "no window titled '$1'"
  local deadline=$((SECONDS + 60)) window
  until window=$(window_titled "$1") && focus_window "$window"; do
    [ "$SECONDS" -ge "$deadline" ] && fail "'$1' never got the keyboard"
    sleep 0.2
  done
}

# ---- Brelo's icon and its own menu -----------------------------------------------

# Every window of Brelo's icon docked inside a tray's panel (trayer's or
# lxpanel's), one id a line.
docked_icons() {
  local listing
  listing=$(list_windows) || return 1
  awk '{ parent[$1] = $2 }
       $10 == "panel" && ($11 == "trayer" || $11 == "lxpanel") { panel[$1] = 1 }
       $10 == "brelo" && $11 == "Brelo" { icon[++icons] = $1 }
       END {
         for (i = 1; i <= icons; i++)
           for (w = parent[icon[i]]; w in parent; w = parent[w])
             if (w in panel) { print icon[i]; break }
       }' <<<"$listing"
}
docked_icon() {
  local icons
  icons=$(docked_icons) && [ -n "$icons" ] || return 1
  head -n1 <<<"$icons"
}
docked_icon_count() { docked_icons | grep -c .; }
icon_docked() { docked_icon >/dev/null; }
icon_gone() {
  local icons
  icons=$(docked_icons) && [ -z "$icons" ] || return 1
  icons=$(docked_icons) && [ -z "$icons" ]
}

# Brelo's shown pop-up menus, tallest first: its windows typed as a menu, or
# override-redirect ones that are no tool-tip or notification, big enough for
# three entries (the icon's own window is override-redirect too, and small).
# The window manager's own menu (openbox's on a right click that missed the
# icon) holds the keyboard too, so the menu must be Brelo's.
menu_candidates() {
  local listing
  listing=$(list_windows) || return 1
  awk '$3 == 1 && $6 > 40 && $7 > 40 && !seen[$1]++ && tolower($11) == "brelo" &&
       ($9 == "popup_menu" || $9 == "dropdown_menu" ||
        ($8 == 1 && $9 != "tooltip" && $9 != "notification" && $9 != "dnd" && $9 != "combo")) {
         print $7, $1 }' <<<"$listing" | sort -rn | cut -d' ' -f2
}
# menu_shown: a menu is open and holds the keyboard (keys typed before the
# grab go to whichever window had the focus); SHOWN_MENU names it. The grab is
# looked at only once the same menu was seen in the list before (the look
# takes the grab for a moment, and a menu that is mapping may be taking it
# just then), so call it over and over, as wait_for does.
SHOWN_MENU=
menu_shown() {
  local menus menu
  menus=$(menu_candidates) && [ -n "$menus" ] || { SHOWN_MENU=; return 1; }
  menu=$(head -n1 <<<"$menus")
  if [ "$menu" != "$SHOWN_MENU" ]; then
    SHOWN_MENU=$menu
    return 1
  fi
  keyboard_grabbed
}
menu_closed() {
  local menus
  menus=$(menu_candidates) && [ -z "$menus" ] || return 1
  menus=$(menu_candidates) && [ -z "$menus" ]
}

# icon_settled: Brelo's docked icon is shown and stays where it was at the
# last look (a tray that has just taken it in may still be moving its panel
# into place, and a click where the icon was goes to the desktop behind).
ICON_BOX_SEEN=
icon_settled() {
  local icon box
  icon=$(docked_icon) && window_viewable "$icon" && box=$(window_box "$icon") || return 1
  [ "$icon $box" = "$ICON_BOX_SEEN" ] && return 0
  ICON_BOX_SEEN="$icon $box"
  return 1
}

# open_tray_menu: a right click on Brelo's docked icon, given again while no
# menu shows (a click that comes while a just-docked icon or a busy machine is
# not listening is lost), until the menu shows and holds the keyboard. Never
# clicks while a menu is up but not yet holding the keyboard: the click would
# land on it. Sets TRAY_MENU to the menu's window.
open_tray_menu() {
  local deadline=$((SECONDS + 120)) icon
  TRAY_MENU=
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -z "$(menu_candidates)" ] && wait_for 30 icon_settled; then
      icon=$(docked_icon) && xdotool mousemove --window "$icon" 5 5 click 3
    fi
    if wait_for 20 menu_shown; then
      TRAY_MENU=$SHOWN_MENU
      return 0
    fi
    # Whatever the click opened instead (the desktop's own menu) goes.
    keyboard_grabbed && xdotool key Escape
  done
  fail "no menu after the right click"
}

# choose_from_tray_menu N: opens the menu, then N presses of Down and Return.
choose_from_tray_menu() {
  open_tray_menu
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# ---- Clicks --------------------------------------------------------------------

# click_at X Y BUTTON [REPEAT]: the pointer goes there, rests, and clicks.
click_at() {
  xdotool mousemove "$1" "$2" sleep 0.2 click --repeat "${4:-1}" --delay 120 "$3"
}

# double_click_until_shown TITLE X Y: a double click at X Y, given again while
# no window titled TITLE shows, up to two minutes.
double_click_until_shown() {
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    click_at "$2" "$3" 1 2
    wait_for 30 window_shown "$1" && return 0
  done
  return 1
}

# ---- Pixels and paint ------------------------------------------------------------

# A Wayland desktop whose screen no X display shows: grim reads it.
screen_through_grim() { [ -z "${DISPLAY:-}" ] && [ -z "$KWIN_OUTPUT_DISPLAY" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; }
# The X display whose root window is the screen: DISPLAY, or the private one
# that kwin_wayland draws its output on (start_plasma_wayland).
KWIN_OUTPUT_DISPLAY=
screen_display() { echo "${KWIN_OUTPUT_DISPLAY:-${DISPLAY:-}}"; }

# screenshot FILE [GEOMETRY]: the screen as a person sees it (what the
# compositor put on it, where one runs), or the part given as WxH+X+Y. On a
# wlroots desktop without an X display, through the compositor (grim); on
# GNOME on Wayland, through the shell.
screenshot() {
  if [ -n "$SCREEN_THROUGH_SHELL" ]; then
    shell_screenshot "$@"
  elif screen_through_grim; then
    if [ -n "${2:-}" ]; then
      local size=${2%%+*} place=${2#*+}
      grim -g "${place/+/,} $size" "$1"
    else
      grim "$1"
    fi
  elif [ -n "${2:-}" ]; then
    import -display "$(screen_display)" -silent -window root -crop "$2" +repage "$1"
  else
    import -display "$(screen_display)" -silent -window root "$1"
  fi
}

# pixel X Y: the screen's pixel there, as ImageMagick's txt: line.
pixel() {
  if [ -n "$SCREEN_THROUGH_SHELL" ]; then
    local file
    file=$(mktemp --suffix=.png)
    shell_screenshot "$file" "1x1+$1+$2" && convert "$file" -depth 8 txt:- 2>/dev/null | tail -n1
    rm -f "$file"
  elif screen_through_grim; then
    grim -g "$1,$2 1x1" -t ppm - 2>/dev/null | convert ppm:- -depth 8 txt:- 2>/dev/null | tail -n1
  else
    import -display "$(screen_display)" -silent -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
      tail -n1
  fi
}

# colour_at X Y: red, blue or other, for the screen's pixel there.
colour_at() {
  pixel "$1" "$2" | awk -F'[(),]' '
    /^0,0:/ { r = $3 + 0; g = $4 + 0; b = $5 + 0
              if (r >= 230 && g < 30 && b < 30) print "red"
              else if (b >= 230 && r < 30 && g < 30) print "blue"
              else print "other"; found = 1 }
    END { if (!found) print "other" }'
}
colour_is() { [ "$(colour_at "$1" "$2")" = "$3" ]; }

# screen_shows COLOUR: the desktop shows a picture of that colour: points
# around the middle of the screen, where no panel, icon or window is.
screen_shows() { colour_is 512 384 "$1" && colour_is 300 300 "$1" && colour_is 700 500 "$1"; }

# wait_until_still AREA FILE [SECONDS]: waits until AREA has finished
# painting and keeps its last look in FILE. AREA is a window (shown, then
# looked at where it is on the screen) or a part of the screen (WxH+X+Y).
# Finished means three looks in a row alike: each look takes its own time to
# make, so a slow machine spreads them out rather than cutting the check short.
wait_until_still() {
  local area=$1 file=$2 limit=${3:-90} looked
  local deadline=$((SECONDS + limit))
  if [[ "$area" =~ ^[0-9]+$ ]]; then
    wait_for "$limit" window_viewable "$area" || return 1
  fi
  still_area_geometry() {
    [[ "$area" =~ ^[0-9]+$ ]] || { echo "$area"; return 0; }
    local x y width height
    read -r x y width height < <(window_box "$area") || return 1
    echo "${width}x${height}+${x}+${y}"
  }
  still_look() {
    local geometry
    geometry=$(still_area_geometry) && screenshot "$looked" "$geometry"
  }
  looked=$(mktemp --suffix=.png)
  : >"$file"
  still_unchanged() {
    still_look || return 1
    local changed
    changed=$(compare -metric AE "$file" "$looked" null: 2>&1)
    cp "$looked" "$file"
    [ "$changed" = "0" ]
  }
  local alike=0
  while [ "$SECONDS" -lt "$deadline" ]; do
    if still_unchanged; then
      ((++alike >= 2)) && { rm -f "$looked"; return 0; }
    else
      alike=0
    fi
  done
  rm -f "$looked"
  return 1
}

# ---- The virtual desktop: Xvfb, openbox and trayer ---------------------------------

DESKTOP_PIDS=()
DESKTOP_LOGS=
XVFB_PID=
TRAY_PID=
OWN_LOGS=

# spawn NAME COMMAND...: a process in the background, logged to
# $DESKTOP_LOGS/NAME.log and ended with the desktop.
spawn() {
  local name=$1
  shift
  "$@" >>"$DESKTOP_LOGS/$name.log" 2>&1 &
  DESKTOP_PIDS+=($!)
}

# start_xvfb: a virtual screen on a free display (-displayfd tells which);
# -noreset keeps the server (and the root window's background) when the last
# client leaves. Exports DISPLAY; XVFB_PID names the server.
start_xvfb() {
  local display_file=$DESKTOP_LOGS/display
  # Emptied first: a second server must not be taken for the first.
  : >"$display_file"
  Xvfb -displayfd 5 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -noreset -nolisten tcp \
    5>"$display_file" 2>>"$DESKTOP_LOGS/xvfb.log" &
  XVFB_PID=$!
  DESKTOP_PIDS+=("$XVFB_PID")
  display_known() { [ -s "$display_file" ]; }
  wait_for 30 display_known || { cat "$DESKTOP_LOGS/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
}

# openbox names itself on the root window (_NET_SUPPORTING_WM_CHECK) early in
# its start, and sets _OPENBOX_PID once it has started.
window_manager_up() {
  xprop -root _OPENBOX_PID 2>/dev/null | grep -qx "_OPENBOX_PID(CARDINAL) = $WINDOW_MANAGER_PID"
}

# The window manager takes a window in: a probe window shows. Right after its
# start openbox was seen to leave a window that asked to be shown unmapped
# for good, so no test's window comes before this.
window_manager_takes_windows() {
  local probe shown=1
  xmessage -name brelo-probe -title brelo-probe probe >/dev/null 2>&1 &
  probe=$!
  wait_for 10 window_shown brelo-probe && shown=0
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  return "$shown"
}

# start_virtual_desktop: Xvfb and a window manager (openbox), ready for
# windows; ended on exit (or by stop_desktop). Logs go to DESKTOP_LOGS, a new
# folder unless one is set.
start_virtual_desktop() {
  if [ -z "$DESKTOP_LOGS" ]; then
    DESKTOP_LOGS=$(mktemp -d)
    OWN_LOGS=1
  fi
  start_xvfb || { echo "Xvfb did not start" >&2; return 1; }
  start_window_manager || { echo "the window manager did not start" >&2; return 1; }
  trap stop_desktop EXIT
}

# start_window_manager: openbox, once it takes windows in.
start_window_manager() {
  spawn openbox openbox --sm-disable
  WINDOW_MANAGER_PID=${DESKTOP_PIDS[-1]}
  wait_for 60 window_manager_up && wait_for 60 window_manager_takes_windows
}

# start_tray [TRAYER_OPTION...]: a notification area (trayer) at the top
# right, with any further options (a tint, say); stop_tray ends it.
TRAYER=(trayer --edge top --align right --widthtype request --height 32 --SetDockType true)
start_tray() {
  "${TRAYER[@]}" "$@" >>"$DESKTOP_LOGS/trayer.log" 2>&1 &
  TRAY_PID=$!
}

# start_another_screen: one more virtual screen, with its window manager and a
# tray, beside the first (for a second Brelo of the same user); exports
# DISPLAY as its display. It ends with the desktop.
start_another_screen() {
  start_xvfb || return 1
  start_window_manager || return 1
  spawn trayer "${TRAYER[@]}"
}

stop_tray() {
  [ -n "$TRAY_PID" ] || return 0
  kill "$TRAY_PID" 2>/dev/null
  wait "$TRAY_PID" 2>/dev/null
  TRAY_PID=
}

# stop_desktop: ends everything started here, last first.
stop_desktop() {
  stop_tray
  local i
  for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${DESKTOP_PIDS[i]}" 2>/dev/null
  done
  for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do
    wait_for 10 process_gone "${DESKTOP_PIDS[i]}" || kill -KILL "${DESKTOP_PIDS[i]}" 2>/dev/null
    wait "${DESKTOP_PIDS[i]}" 2>/dev/null
  done
  DESKTOP_PIDS=()
  XVFB_PID=
  if [ -n "$OWN_LOGS" ]; then
    rm -rf "$DESKTOP_LOGS"
    DESKTOP_LOGS=
    OWN_LOGS=
  fi
}

# ---- A test's own folders, settings and Brelo ------------------------------------

# make_work_folder: `work`, a new folder holding the home and XDG folders the
# test exports, so nothing reaches the real user's (nor another test's Brelo,
# which the runtime folder's lock would stop); `brelo_pid` empty.
make_work_folder() {
  work=$(mktemp -d)
  brelo_pid=
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/brelo"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# work_cleanup: for `trap work_cleanup EXIT` (after start_virtual_desktop,
# which sets its own): ends a Brelo left running, the desktop and the work folder.
work_cleanup() {
  [ -n "${brelo_pid:-}" ] && kill -KILL "$brelo_pid" 2>/dev/null
  stop_desktop
  rm -rf "$work"
}

# write_settings FOLDER MINUTES_HEX: the settings store Brelo reads at start.
write_settings() {
  mkdir -p "$XDG_CONFIG_HOME/brelo"
  printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s"\n"Rotate Time"=dword:%s\n# end\n' \
    "$1" "$2" >"$XDG_CONFIG_HOME/brelo/registry.txt"
}

# start_brelo FOLDER: Brelo with FOLDER as its image directory and 10 minutes
# between changes, its icon docked; sets brelo_pid.
start_brelo() {
  write_settings "$1" 0000000a
  "$brelo" 2>"$work/brelo.err" &
  brelo_pid=$!
  wait_for 60 icon_docked || fail "the icon did not dock: $(cat "$work/brelo.err")"
}

# make_pictures: PICTURES, a folder of one red picture that is the first
# folder of the home in the folder browser (digits sort before letters), so
# the browser's keys reach it whatever else the desktop puts in the home.
PICTURES=
make_pictures() {
  PICTURES=$HOME/0pictures
  mkdir -p "$PICTURES"
  convert -size 64x48 xc:red "$PICTURES/red.jpg" || fail "no test picture"
}

# launch_brelo: Brelo ($brelo) in the background, its output in
# $DESKTOP_LOGS/brelo.log; brelo_pid names it. On X, unless the desktop set
# BRELO_PLATFORM; on a Wayland desktop without X otherwise a native Wayland
# client, its windows open to accessibility (AT-SPI), through which the
# test reads and presses them.
BRELO_PLATFORM=
launch_brelo() {
  local platform=(QT_QPA_PLATFORM=xcb)
  if [ -n "$BRELO_PLATFORM" ]; then
    platform=(QT_QPA_PLATFORM="$BRELO_PLATFORM")
  elif [ -z "${DISPLAY:-}" ]; then
    platform=(QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
  fi
  env "${platform[@]}" "$brelo" >"$DESKTOP_LOGS/brelo.log" 2>&1 &
  brelo_pid=$!
}

# expect_brelo_exit STATUS WHAT: Brelo ends by itself with STATUS after WHAT;
# ENDED_AT is when it was seen gone, in milliseconds since the epoch.
ENDED_AT=
expect_brelo_exit() {
  wait_for 30 process_gone "$brelo_pid" || fail "Brelo did not end after $2"
  ENDED_AT=$(now_ms)
  wait "$brelo_pid"
  local status=$?
  brelo_pid=
  [ "$status" -eq "$1" ] || fail "exit status $status after $2"
}

# Sends SIGTERM to Brelo and checks that it ends with status 0.
end_brelo_with_sigterm() {
  kill -TERM "$brelo_pid"
  expect_brelo_exit 0 SIGTERM
}

# ---- The root window -------------------------------------------------------------

# The virtual desktop with a tray, and the environment of a desktop without a
# shell of its own, so the wallpaper goes to the root window.
start_root_window_desktop() {
  start_virtual_desktop || fail "no virtual desktop"
  trap work_cleanup EXIT
  start_tray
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

# ---- Whole desktops, installed only when wanted -------------------------------------

# require_desktop NAME COMMAND...: skips the test unless whole desktops are
# wanted (CI=true or BRELO_DESKTOPS=1, and not BRELO_DESKTOPS=0) and every COMMAND is installed (a
# COMMAND that starts with / is a file or folder that must exist). In CI a
# missing command is a broken install step, so it fails there instead of
# hiding behind a skip.
require_desktop() {
  local name=$1 missing=() command
  shift
  if [ "${BRELO_DESKTOPS:-}" = "0" ] || { [ "${CI:-}" != "true" ] && [ "${BRELO_DESKTOPS:-}" != "1" ]; }; then
    skip_test "$name is installed and tested only with CI=true or BRELO_DESKTOPS=1 (./test.sh then installs it)"
  fi
  for command in "$@"; do
    if [[ "$command" == /* ]]; then
      [ -e "$command" ] || missing+=("$command")
    else
      command -v "$command" >/dev/null || missing+=("$command")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "${CI:-}" = "true" ] && fail "$name is not installed (missing: ${missing[*]})"
  skip_test "$name is not installed (missing: ${missing[*]}); ./test.sh with BRELO_DESKTOPS=1 installs it"
}

# The desktops several tests run, each with what it needs installed.
GNOME_TRAY_EXTENSION=ubuntu-appindicators@ubuntu.com
require_gnome_shell() {
  require_desktop "GNOME Shell" gnome-shell gsettings dconf \
    "/usr/share/gnome-shell/extensions/$GNOME_TRAY_EXTENSION"
}
require_cinnamon() {
  # The watcher is no command: Debian 12 keeps it in /usr/libexec, Debian 13
  # in the library folder.
  local watcher
  watcher=$(dpkg -L xapp-sn-watcher 2>/dev/null | grep -m1 '/xapp-sn-watcher$')
  require_desktop Cinnamon cinnamon-session cinnamon nemo gsettings dconf \
    "${watcher:-/usr/libexec/xapps/sn-watcher/xapp-sn-watcher}"
}

# ---- A private session ---------------------------------------------------------

# enter_private_bus "$@": runs the calling test again under a session bus of
# its own, which ends with it.
enter_private_bus() {
  [ -n "${BRELO_TEST_PRIVATE_BUS:-}" ] && return 0
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$(realpath "$0")" "$@"
}

# enter_session "$@": runs the calling test again in a private home and XDG
# folders under a session bus of its own, then removes the home. The bus and
# every service it starts on demand (dconf, xfconfd, ...) get the private
# home, so nothing here can write the real user's settings. With
# SESSION_USER set (and run as root) the test runs as that unprivileged user
# (made here if the machine has none), for desktops that refuse root, such as
# sway; with SESSION_SHOTS set, the pictures (*.png) in the logs are kept there.
# BRELO_DESKTOP_KEEP=FOLDER keeps all the logs and screenshots.
enter_session() {
  [ -n "${BRELO_SESSION_WORK:-}" ] && { prepare_session; return 0; }
  local work status script
  script=$(realpath "$0")
  work=$(mktemp -d "${TMPDIR:-/tmp}/brelo-desktop.XXXXXX")
  chmod 700 "$work"
  mkdir -p "$work"/{home,config,data,cache,state,runtime,logs}
  chmod 700 "$work/runtime"
  local as_user=()
  if [ -n "${SESSION_USER:-}" ] && [ "$(id -u)" -eq 0 ]; then
    read -ra as_user <<<"$(session_user_command "$work")"
  fi
  (
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY XAUTHORITY \
      SESSION_MANAGER DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION XDG_SESSION_ID \
      XDG_SESSION_TYPE XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP XDG_SEAT XDG_VTNR SWAYSOCK \
      QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
    export BRELO_SESSION_WORK=$work DESKTOP_TOOLS HOME=$work/home XDG_CONFIG_HOME=$work/config \
      XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state \
      XDG_RUNTIME_DIR=$work/runtime XDG_DATA_DIRS=/usr/local/share:/usr/share \
      XDG_CONFIG_DIRS=/etc/xdg NO_AT_BRIDGE=1 LANG=C.UTF-8
    # The test user may not enter the folder the test was started in.
    if [ ${#as_user[@]} -gt 0 ]; then cd "$HOME" || exit 1; fi
    # The bus's own messages (services it starts, their warnings) go to a log;
    # the test's output keeps the test's standard error, handed over as fd 3.
    exec 3>&2
    exec "${as_user[@]}" dbus-run-session -- bash "$script" "$@" 2>"$work/logs/session-bus.log"
  )
  status=$?
  if [ -n "${SESSION_SHOTS:-}" ]; then
    mkdir -p "$SESSION_SHOTS" && cp "$work"/logs/*.png "$SESSION_SHOTS"/ 2>/dev/null
  fi
  # A process that was still ending may have written into the home meanwhile.
  local attempt
  for attempt in 1 2 3; do
    end_session_leftovers "$work"
    rm -rf "$work" 2>/dev/null && break
  done
  exit "$status"
}

# session_user_command WORK: the command prefix that runs as SESSION_USER,
# with WORK made theirs.
session_user_command() {
  id -u "$SESSION_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$SESSION_USER" || fail "cannot make the test user $SESSION_USER"
  chown -R "$SESSION_USER:" "$1"
  echo setpriv --reuid="$(id -u "$SESSION_USER")" --regid="$(id -g "$SESSION_USER")" --clear-groups
}

prepare_session() {
  exec 2>&3 3>&-
  SESSION_WORK=$BRELO_SESSION_WORK
  DESKTOP_LOGS=$SESSION_WORK/logs
  trap session_cleanup EXIT
}

# Ends every process that still carries this test's private session in its
# environment: services the bus started on demand and anything a desktop
# process left behind. Only this test's own processes match.
end_session_leftovers() {
  local marker="BRELO_SESSION_WORK=$1" pid
  for pid in $(session_pids "$marker"); do
    kill -TERM "$pid" 2>/dev/null
  done
  wait_for 10 no_session_pids "$marker" && return 0
  for pid in $(session_pids "$marker"); do
    kill -KILL "$pid" 2>/dev/null
  done
}

# One grep reads every environment: two programs for each process took
# seconds on a machine busy with hundreds of them.
session_pids() {
  local environ pid
  for environ in $(grep -lzxF "$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || echo "$pid"
  done
}

no_session_pids() { [ -z "$(session_pids "$1")" ]; }

session_cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    screenshot "$DESKTOP_LOGS/at-failure.png" 2>/dev/null
    show_logs
  fi
  [ -n "${brelo_pid:-}" ] && kill "$brelo_pid" 2>/dev/null
  stop_desktop
  # Kept for a person to look at when asked to.
  if [ -n "${BRELO_DESKTOP_KEEP:-}" ]; then
    mkdir -p "$BRELO_DESKTOP_KEEP" && cp -r "$DESKTOP_LOGS/." "$BRELO_DESKTOP_KEEP/"
  fi
  exit "$status"
}

# The last lines of every log, so a failure in CI says what the desktop did.
show_logs() {
  local log
  for log in "$DESKTOP_LOGS"/*.log; do
    [ -s "$log" ] || continue
    echo "---- ${log##*/} (last lines)" >&2
    tail -n 20 "$log" >&2
  done
}

# start_x: a virtual screen on a free display, told to the session bus so that
# the services it starts can open it.
start_x() {
  start_xvfb || fail "Xvfb did not start"
  update_bus_environment DISPLAY
}

# update_bus_environment NAME...: services the bus starts from now on see
# these variables as this test has them.
update_bus_environment() {
  dbus-update-activation-environment "$@" >>"$DESKTOP_LOGS/bus-environment.log" 2>&1 ||
    fail "the session bus did not take the environment"
}

bus_has() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# wait_for_bus_name SECONDS NAME
wait_for_bus_name() { wait_for "$1" bus_has "$2"; }

# start_system_bus: a system bus of this test's own, named by
# DBUS_SYSTEM_BUS_ADDRESS, for desktops that look up the login manager there.
# It starts no services, so such a look-up fails at once instead of waiting.
start_system_bus() {
  local config=$SESSION_WORK/system-bus.conf socket=$SESSION_WORK/system_bus_socket
  cat >"$config" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
  </policy>
</busconfig>
CONFIG
  spawn system-bus dbus-daemon --nofork --config-file="$config"
  socket_made() { [ -S "$socket" ]; }
  wait_for 30 socket_made || fail "the private system bus did not start"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$socket
  update_bus_environment DBUS_SYSTEM_BUS_ADDRESS
}

# start_xfce: Xvfb and the Xfce desktop on it (xfwm4 without compositing,
# the panel in its default layout, so it asks no first-run question, and
# xfdesktop drawing the background), up to xfconfd and the panel's status tray.
start_xfce() {
  export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
  start_x
  update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
  local panel_config=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$panel_config"
  cp /etc/xdg/xfce4/panel/default.xml "$panel_config/xfce4-panel.xml" ||
    fail "no default panel configuration"
  spawn xfwm4 xfwm4 --compositor=off
  spawn xfce4-panel xfce4-panel
  spawn xfdesktop xfdesktop
  wait_for_bus_name 60 org.xfce.Xfconf || fail "xfconfd did not start"
  wait_for_bus_name 60 org.kde.StatusNotifierWatcher ||
    fail "the panel's status tray did not start"
}

# start_mate: Xvfb and the MATE desktop on it (marco, mate-panel with its
# notification area, caja drawing the desktop), up to the desktop drawn.
start_mate() {
  export XDG_CURRENT_DESKTOP=MATE XDG_SESSION_DESKTOP=mate DESKTOP_SESSION=mate
  # The panel's applets are started by the bus and must find the display.
  start_x
  update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION

  spawn marco marco --no-composite
  spawn mate-panel mate-panel
  spawn caja caja --no-default-window --force-desktop
  wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the notification area did not start"
  wait_for 60 class_shown caja || fail "caja did not draw the desktop"
}

# start_cinnamon: Xvfb and a Cinnamon session (cinnamon-session, software
# rendering) on it, up to its StatusNotifierItem watcher (xapp-sn-watcher)
# and nemo drawing the desktop.
start_cinnamon() {
  export XDG_CURRENT_DESKTOP=X-Cinnamon XDG_SESSION_DESKTOP=cinnamon DESKTOP_SESSION=cinnamon \
    XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1
  start_x
  start_system_bus
  update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
    LIBGL_ALWAYS_SOFTWARE

  # nemo draws no desktop for root unless told to.
  if [ "$(id -u)" -eq 0 ]; then
    gsettings set org.nemo.preferences treat-root-as-normal true || fail "gsettings failed"
  fi

  spawn cinnamon-session cinnamon-session --session cinnamon
  wait_for_bus_name 120 org.Cinnamon || fail "Cinnamon did not start"
  wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "xapp-sn-watcher did not start"
  wait_for 60 class_shown nemo-desktop || fail "nemo did not draw the desktop"
}

# start_gnome_shell_x11 EXTENSION: GNOME Shell in an X11 session (software
# rendering) with EXTENSION on from its start, as in a session that enabled
# it, and the desktop showing once the shell has left its first overview.
start_gnome_shell_x11() {
  local extension=$1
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
}

# ---- GNOME Shell on Wayland: the shell answers for the screen, windows and keys ----

gnome_shell_major() { gnome-shell --version | grep -o '[0-9]\+' | head -n1; }

# The shell answers the test's questions through its Eval call, and lets it
# take screenshots, only in unsafe mode: a small extension of the test's own
# turns that on, in the private home only. It is written in the form the
# installed shell loads: an ES module from GNOME 45 on, a script before.
SHELL_EVAL_EXTENSION=brelo-test-eval@brelo.invalid
install_shell_eval_extension() {
  local folder=$XDG_DATA_HOME/gnome-shell/extensions/$SHELL_EVAL_EXTENSION major
  major=$(gnome_shell_major)
  mkdir -p "$folder"
  cat >"$folder/metadata.json" <<JSON
{ "uuid": "$SHELL_EVAL_EXTENSION", "name": "Brelo test: Eval", "description": "Lets the test ask the shell",
  "shell-version": ["$major"] }
JSON
  if [ "$major" -ge 45 ]; then
    cat >"$folder/extension.js" <<'JS'
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
export default class extends Extension {
  enable() { global.context.unsafe_mode = true; }
  disable() { global.context.unsafe_mode = false; }
}
JS
  else
    cat >"$folder/extension.js" <<'JS'
function init() {
  return {
    enable() { global.context.unsafe_mode = true; },
    disable() { global.context.unsafe_mode = false; },
  };
}
JS
  fi
}

# shell_eval JS: the value of JS in the shell (a string without its quotes),
# printed; fails when the shell refuses. The code runs beside the shell's own
# module, where Main names the shell's main module.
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

# shell_screenshot FILE [GEOMETRY]: the screen, or the part WxH+X+Y, as the
# shell composes it.
shell_screenshot() {
  local call=(gdbus call --session --dest org.gnome.Shell.Screenshot
    --object-path /org/gnome/Shell/Screenshot --method)
  local file
  file=$(realpath -m "$1")
  if [ -n "${2:-}" ]; then
    local size=${2%%+*} place=${2#*+}
    "${call[@]}" org.gnome.Shell.Screenshot.ScreenshotArea "${place%+*}" "${place#*+}" \
      "${size%x*}" "${size#*x}" false "$file" | grep -q '^(true,'
  else
    "${call[@]}" org.gnome.Shell.Screenshot.Screenshot false false "$file" | grep -q '^(true,'
  fi
}

shell_window_titles() { shell_eval 'global.get_window_actors().map(a => a.meta_window.get_title()).join("|")'; }
shell_focused_title() { shell_eval 'global.display.focus_window ? global.display.focus_window.get_title() : ""'; }
# shell_window_focused TITLE: the window has the keyboard; if not, it is
# activated, as a click on it would, and looked at again.
shell_window_focused() {
  [ "$(shell_focused_title)" = "$1" ] && return 0
  shell_eval "global.get_window_actors().map(a => a.meta_window).find(w => w.get_title() === '$1')
    .activate(global.get_current_time())" >/dev/null
  [ "$(shell_focused_title)" = "$1" ]
}

# start_gnome_shell_wayland EXTENSION: GNOME Shell as a headless Wayland
# compositor on a virtual monitor of the test screen's size, without
# Xwayland, with EXTENSION and the test's own on from its start, and the
# desktop showing once the shell has left its first overview. From then on
# Brelo runs as a native Wayland client, and the helpers that look at windows
# and the screen or type keys ask the shell: X does not reach Wayland windows.
start_gnome_shell_wayland() {
  local extension=$1
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome \
    XDG_SESSION_TYPE=wayland LIBGL_ALWAYS_SOFTWARE=1
  start_system_bus
  update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
    LIBGL_ALWAYS_SOFTWARE
  install_shell_eval_extension
  gsettings set org.gnome.shell enabled-extensions "['$extension', '$SHELL_EVAL_EXTENSION']" ||
    fail "gsettings failed"
  gsettings set org.gnome.shell disable-user-extensions false
  gsettings set org.gnome.shell disable-extension-version-validation true
  gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
  gsettings set org.gnome.desktop.notifications show-banners false

  spawn gnome-shell gnome-shell --wayland --headless --no-x11 \
    --virtual-monitor "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
  wait_for_bus_name 120 org.gnome.Shell || fail "GNOME Shell did not start"
  wait_for_bus_name 60 org.kde.StatusNotifierWatcher || fail "the AppIndicator extension did not start"
  wait_for 60 shell_answers || fail "the shell does not answer Eval: $(gdbus call --session \
    --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval '1' 2>&1)"
  # The shell opens in the overview once its start-up animation is over, and
  # keeps the keyboard there: then it goes to the desktop, as Escape takes a
  # person there.
  started_up() { [ "$(shell_eval 'Main.layoutManager._startingUp')" = false ]; }
  overview_left() {
    [ "$(shell_eval 'Main.overview.visible')" = true ] || return 0
    shell_eval 'Main.overview.hide(); true' >/dev/null
    return 1
  }
  wait_for 60 started_up || fail "the shell did not finish starting up"
  wait_for 60 overview_left || fail "the overview did not close"
  # A headless shell has no keyboard, and its clients get none: a virtual
  # one, made before Brelo starts, is the session's keyboard from then on.
  # A newer shell's stage names its backend; an older one has Clutter's default.
  shell_eval "const Clutter = imports.gi.Clutter;
    const backend = global.stage.context ? global.stage.context.get_backend() : Clutter.get_default_backend();
    global._breloKeyboard = backend.get_default_seat().create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    true" >/dev/null ||
    fail "the shell made no virtual keyboard"

  wait_for 30 wayland_up || fail "the shell opened no Wayland socket"
  export WAYLAND_DISPLAY=$(wayland_socket)
  BRELO_PLATFORM=wayland
  SCREEN_THROUGH_SHELL=1
  window_shown() { shell_window_titles | tr '|' '\n' | grep -qxF "$1"; }
  window_gone() { ! window_shown "$1"; }
  await_active() {
    wait_for 60 window_shown "$1" || fail "no window titled '$1'; windows: $(shell_window_titles)"
    wait_for 30 shell_window_focused "$1" ||
      fail "\"$1\" did not get the keyboard (focus: $(shell_focused_title))"
  }
  press_keys() {
    local key
    for key in "$@"; do
      shell_eval "const Clutter = imports.gi.Clutter, GLib = imports.gi.GLib;
        global._breloKeyboard.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$key, Clutter.KeyState.PRESSED);
        global._breloKeyboard.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$key, Clutter.KeyState.RELEASED);
        true" >/dev/null || fail "the shell did not press $key"
    done
  }
}

# The Plasma installed, 5 or 6, known by its daemon: Plasma 6 brings kded6
# (which keeps the StatusNotifierWatcher, as kded5 did), and a root holds
# only one of them.
plasma_generation() { if command -v kded6 >/dev/null; then echo 6; else echo 5; fi; }
PLASMA_KDED=kded$(plasma_generation)

# enter_plasma_session "$@": skips unless KDE Plasma is installed, then runs
# the test in a private session (enter_session).
enter_plasma_session() {
  require_desktop "KDE Plasma" plasmashell kwin_x11 "$PLASMA_KDED" dbus-send
  enter_session "$@"
}

# plasma_environment SESSION_TYPE: the variables a Plasma session of the
# installed generation sets, for this test and the services the bus starts.
# Qt Quick draws in software.
plasma_environment() {
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasma \
    KDE_FULL_SESSION=true KDE_SESSION_VERSION=$(plasma_generation) XDG_SESSION_TYPE=$1 \
    LIBGL_ALWAYS_SOFTWARE=1 QT_QUICK_BACKEND=software
  update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
    KDE_FULL_SESSION KDE_SESSION_VERSION XDG_SESSION_TYPE LIBGL_ALWAYS_SOFTWARE QT_QUICK_BACKEND
}

# start_plasma_x11 [COMMAND...]: KDE Plasma (5 or 6, as installed) on X11 as
# its session starts it: kded (which keeps the StatusNotifierWatcher),
# kwin_x11 without compositing, then plasmashell in its default layout (the
# desktop, and a panel along the bottom with the system tray). Started
# without startplasma, so no splash screen shows and nothing runs a
# first-run wizard. Returns once the desktop shows the wallpaper plugin's
# picture. COMMAND, if given, runs the moment plasmashell is started, as a
# program of the session's autostart may.
start_plasma_x11() {
  export KWIN_COMPOSE=N
  start_x
  start_system_bus
  plasma_environment x11
  update_bus_environment KWIN_COMPOSE

  spawn "$PLASMA_KDED" "$PLASMA_KDED"
  spawn kwin kwin_x11
  wait_for_bus_name 120 org.kde.KWin || fail "kwin_x11 did not start"
  spawn plasmashell plasmashell --no-respawn
  if [ $# -gt 0 ]; then "$@"; fi
  await_plasma_shell
  wait_for 120 plasma_desktop_shown || fail "plasmashell did not show the desktop"
  await_plasma_wallpaper
}

# await_plasma_shell: plasmashell and the StatusNotifierWatcher are up, and
# the watcher answers that the panel's tray is there.
await_plasma_shell() {
  wait_for_bus_name 120 org.kde.plasmashell || fail "plasmashell did not start"
  wait_for_bus_name 60 org.kde.StatusNotifierWatcher ||
    fail "$PLASMA_KDED did not start the StatusNotifierWatcher"
  wait_for 180 plasma_tray_ready || fail "$PLASMA_KDED's watcher did not answer that the panel's tray is there"
  note "$PLASMA_KDED's watcher answered that the panel's tray is there"
}

# await_plasma_wallpaper: every desktop shows the image wallpaper plugin's
# picture, and it has finished painting.
await_plasma_wallpaper() {
  wait_for 120 plasma_image_wallpaper || fail "the desktop did not load the image wallpaper plugin"
  wait_until_still "400x300+312+234" "$DESKTOP_LOGS/plasma-desktop.png" ||
    fail "the desktop's picture did not settle"
}

# plasma_panel_strip: the part of the screen (WxH+X+Y) that plasmashell's
# panel window covers. Plasma 5's panel is 44 pixels tall along the bottom
# edge; Plasma 6's floats above it, in a taller window.
plasma_panel_strip() {
  list_windows | awk '$3 == 1 && $9 == "dock" && $11 == "plasmashell" {
    printf "%dx%d+%d+%d\n", $6, $7, $4, $5; found = 1; exit } END { exit !found }'
}

# kded takes its watcher's name before it runs kconf_update over a new home,
# and answers no call until that is done (15 to 25 s here): the tray is
# ready once the watcher answers that the panel's tray host is registered.
plasma_tray_ready() {
  gdbus call --session --timeout 10 --dest org.kde.StatusNotifierWatcher \
    --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null | grep -q true
}

plasma_desktop_shown() {
  list_windows | awk '$3 == 1 && $9 == "desktop" && $11 == "plasmashell" { found = 1 } END { exit !found }'
}

# plasma_script SCRIPT: what SCRIPT prints, run by plasmashell's script
# service (org.kde.PlasmaShell.evaluateScript); fails on a script error.
plasma_script() {
  dbus-send --session --print-reply=literal --dest=org.kde.plasmashell /PlasmaShell \
    org.kde.PlasmaShell.evaluateScript "string:$1" 2>/dev/null | sed 's/^ *//'
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

# Every desktop shows its picture through the org.kde.image plugin.
plasma_image_wallpaper() {
  local plugins
  plugins=$(plasma_script 'var all = desktops();
for (var i = 0; i < all.length; ++i) print(all[i].wallpaperPlugin + "\n");') || return 1
  [ -n "$plugins" ] && ! grep -qvx org.kde.image <<<"$plugins"
}

# plasma_wallpaper_record: the file that Plasma's own record names as the
# desktop's wallpaper: the Image setting of the org.kde.image plugin, read
# from each desktop through the shell's script service, as a path, one line
# for each different file (one line when every desktop shows the same).
# Prints nothing while the desktops show Plasma's default picture; fails
# while the shell does not answer.
plasma_wallpaper_record() {
  local urls url path
  urls=$(plasma_script 'var all = desktops();
for (var i = 0; i < all.length; ++i) {
  all[i].currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
  print(all[i].readConfig("Image") + "\n");
}') || return 1
  while read -r url; do
    [ -n "$url" ] || continue
    path=${url#file://}
    printf '%b\n' "${path//%/\\x}"
  done <<<"$urls" | sort -u
}

# ---- Brelo's StatusNotifierItem and its exported menu ---------------------------

# item_registered: Brelo's item as the desktop's watcher lists it: sets ITEM
# (its bus name) and ITEM_PATH, from the entry whose owner is Brelo's process.
ITEM=
ITEM_PATH=
item_registered() {
  local entry service pid
  for entry in $(gdbus call --session --dest org.kde.StatusNotifierWatcher \
    --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null | grep -o "'[^']*'" | tr -d "'"); do
    # Entries read "NAME/PATH" or "NAME@/PATH" (or only NAME) by watcher.
    service=${entry%%[/@]*}
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$service" 2>/dev/null |
      grep -o '[0-9]\+' | tail -n1)
    if [ "$pid" = "$brelo_pid" ]; then
      ITEM=$service
      ITEM_PATH=${entry#"$service"}
      ITEM_PATH=${ITEM_PATH#@}
      ITEM_PATH=${ITEM_PATH:-/StatusNotifierItem}
      return 0
    fi
  done
  return 1
}

item_property() {
  gdbus call --session --dest "$ITEM" --object-path "$ITEM_PATH" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}

# The object path of the menu the item exports; fails when it exports none.
exported_menu_path() {
  local path
  path=$(item_property Menu | grep -o "objectpath '[^']*'" | cut -d"'" -f2)
  [ -n "$path" ] && [ "$path" != /NO_DBUSMENU ] && echo "$path"
}

# exported_menu_call METHOD ARGUMENT...: a call on the item's exported menu.
exported_menu_call() {
  local path
  path=$(exported_menu_path) || return 1
  gdbus call --session --dest "$ITEM" --object-path "$path" \
    --method "com.canonical.dbusmenu.$1" "${@:2}"
}

exported_menu_layout() { exported_menu_call GetLayout 0 'int32 -1' '@as []'; }

# The labels of the exported menu, one a line, in order, without mnemonic marks.
exported_menu_labels() {
  exported_menu_layout | grep -o "'label': <'[^']*'>" |
    sed "s/^'label': <'//; s/'>\$//; s/_\\([^_]\\)/\\1/g; s/__/_/g"
}

# exported_entry_id LABEL: the item number of the entry so labelled.
exported_entry_id() {
  exported_menu_layout | grep -oP "<\(\K[0-9]+(?=, \{[^}]*'label': <'_?\Q$1\E'>)" | head -n1
}

# click_exported_entry LABEL: the "clicked" event a desktop sends on a choice.
click_exported_entry() {
  local id
  id=$(exported_entry_id "$1") && [ -n "$id" ] || return 1
  exported_menu_call Event "$id" "'clicked'" '<int32 0>' 'uint32 0' >/dev/null
}

# expect_exported_menu: Brelo's item exports its menu with Brelo's entries.
expect_exported_menu() {
  local labels expected=$'About Brelo...\nSettings...\nQuit'
  labels=$(exported_menu_labels | grep .) ||
    fail "Brelo's item exports no menu (Menu is $(item_property Menu 2>&1))"
  [ "$labels" = "$expected" ] || fail "the exported menu reads: $(echo "$labels" | tr '\n' '|')"
}

# Every call a desktop makes on the exported menu, for the test to read.
watch_menu_calls() {
  spawn menu-calls dbus-monitor --session "type='method_call',interface='com.canonical.dbusmenu'"
}

# The desktop asked the menu to open (libdbusmenu's "opened" event or AboutToShow).
menu_opened_count() {
  grep -cE 'member=(AboutToShow|AboutToShowGroup)|string "opened"' "$DESKTOP_LOGS/menu-calls.log"
}

# Every call a desktop makes on Brelo's item (Activate, ContextMenu, ...).
watch_item_calls() {
  spawn item-calls dbus-monitor --session "type='method_call',interface='org.kde.StatusNotifierItem'"
}

activate_count() { grep -c 'member=Activate$\|member=Activate ' "$DESKTOP_LOGS/item-calls.log"; }

# ---- Brelo's icon in a desktop's panel ---------------------------------------------

# find_icon GEOMETRY BEFORE AFTER: prints "X Y", the middle of Brelo's icon
# inside the screen part GEOMETRY (WxH+X+Y), found as the pixels that changed
# from the screenshot BEFORE to AFTER and have the icon's colours (its blue
# sky, green hills and yellow sun). A clock's changed digits have none of
# them; of several groups of such pixels (a panel that was still drawing its
# own icons), the largest one no wider than an icon is Brelo's.
find_icon() {
  local geometry=$1 before=$2 after=$3 left top
  left=$(echo "$geometry" | cut -d+ -f2)
  top=$(echo "$geometry" | cut -d+ -f3)
  paste -d' ' <(convert "$before" -depth 8 txt:- | tail -n +2) \
    <(convert "$after" -depth 8 txt:- | tail -n +2) |
    awk -v left="$left" -v top="$top" '
      function near(r, g, b, R, G, B) { return (r-R)^2 + (g-G)^2 + (b-B)^2 < 45^2 }
      function icon_colour(r, g, b) {
        return near(r, g, b, 42, 111, 214) || near(r, g, b, 63, 174, 74) ||
               near(r, g, b, 43, 138, 62) || near(r, g, b, 255, 210, 63)
      }
      # A line is "X,Y: (R,G,B)  #RRGGBB  name" from each picture.
      {
        split($1, at, /[,:]/)
        old = $2; new = $(NF - 2)
        gsub(/[()]/, "", old); gsub(/[()]/, "", new)
        split(new, c, ",")
        if (old == new || !icon_colour(c[1], c[2], c[3])) next
        x = at[1] + 0; y = at[2] + 0
        count[x]++
        if (!(x in low) || y < low[x]) low[x] = y
        if (!(x in high) || y > high[x]) high[x] = y
        if (x > last) last = x
      }
      # Groups of columns with such pixels, gaps of up to 3 columns inside one.
      END {
        best = 0
        for (x = 0; x <= last + 4; x++) {
          if (count[x] > 0) {
            if (!open) { open = 1; first = x; total = 0; y0 = low[x]; y1 = high[x] }
            total += count[x]; end = x
            if (low[x] < y0) y0 = low[x]
            if (high[x] > y1) y1 = high[x]
          } else if (open && x - end > 3) {
            open = 0
            if (end - first <= 80 && y1 - y0 <= 80 && total >= 20 && total > best) {
              best = total; bx = (first + end) / 2; by = (y0 + y1) / 2
            }
          }
        }
        if (!best) exit 1
        printf "%d %d\n", left + bx, top + by
      }'
}

# locate_icon_in GEOMETRY BEFORE: waits until Brelo's icon shows in that part
# of the screen (compared with the screenshot BEFORE taken without it) and
# sets ICON_X and ICON_Y to its middle.
ICON_X=
ICON_Y=
locate_icon_in() {
  local geometry=$1 before=$2 position
  icon_drawn() {
    screenshot "$DESKTOP_LOGS/panel-with-icon.png" "$geometry" || return 1
    position=$(find_icon "$geometry" "$before" "$DESKTOP_LOGS/panel-with-icon.png") || return 1
  }
  wait_for 60 icon_drawn || return 1
  read -r ICON_X ICON_Y <<<"$position"
}

click_icon() { click_at "$ICON_X" "$ICON_Y" "$1" "${2:-1}"; }

# The part of the screen around the icon where its menu opens: 400x300,
# below the icon on a top panel, above it on a bottom one.
menu_area() {
  local left=$((ICON_X - 200)) top=0
  ((left < 0)) && left=0
  ((left > SCREEN_WIDTH - 400)) && left=$((SCREEN_WIDTH - 400))
  ((ICON_Y > SCREEN_HEIGHT / 2)) && top=$((SCREEN_HEIGHT - 300))
  echo "400x300+$left+$top"
}

# open_desktop_menu: a right click on the icon, and the desktop opens the
# menu Brelo exports: it tells the menu so (as every dbusmenu host does) and
# draws it next to the icon, ready for the keyboard. A click the desktop did
# not take (no "opened" after it), or a menu it cannot show at that moment
# (xapp-sn-watcher's, while the window manager still moves the focus from a
# closed dialog), is given again, as a person would, up to the deadline.
open_desktop_menu() {
  local opened_before area attempt deadline=$((SECONDS + 150))
  area=$(menu_area)
  screenshot "$SESSION_WORK/menu-closed.png" "$area"
  menu_opened_more() { [ "$(menu_opened_count)" -gt "$opened_before" ]; }
  # A tool-tip or the icon's highlight changes far fewer pixels than a menu.
  menu_drawn() {
    screenshot "$SESSION_WORK/menu-open.png" "$area" || return 1
    local changed
    changed=$(compare -metric AE "$SESSION_WORK/menu-closed.png" "$SESSION_WORK/menu-open.png" null: 2>&1)
    [ "${changed%%.*}" -gt 5000 ] 2>/dev/null
  }
  for ((attempt = 1; SECONDS < deadline; attempt++)); do
    opened_before=$(menu_opened_count)
    click_icon 3
    if ! wait_for 20 menu_opened_more; then
      echo "no menu asked for after right click $attempt" >&2
      continue
    fi
    wait_for 15 menu_drawn && return 0
    echo "the menu was asked for but not drawn (right click $attempt)" >&2
    xdotool key Escape
  done
  fail "the menu did not show next to the icon"
}

# ---- The settings dialog and the folder browser --------------------------------------

# choose_pictures_and_ok: in an open settings dialog, with the keyboard:
# "...", the folder browser's Home, its first folder (PICTURES), OK, then OK;
# the folder is saved.
choose_pictures_and_ok() {
  await_active "Settings For Brelo"
  # Focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
  xdotool key Tab Tab Tab space
  wait_for 60 window_shown "Browse for Folder" || fail "the folder browser did not open"
  await_active "Browse for Folder"
  # Desktop > Computer > "/", Home: open Home and take its first folder.
  xdotool key Down Down Down Right Down Return
  wait_for 60 window_gone "Browse for Folder" || fail "the folder browser did not close with OK"
  wait_for 30 window_shown "Settings For Brelo" || fail "the settings dialog closed with the folder browser"
  await_active "Settings For Brelo"
  # Back on "...": Tab to the minutes, Tab to OK, press it.
  xdotool key Tab Tab space
  wait_for 60 window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
  # Brelo writes the store once the dialog has closed.
  wait_for 30 grep -q "$(basename "$PICTURES")" "$XDG_CONFIG_HOME/brelo/registry.txt" ||
    fail "the folder was not saved: $(cat "$XDG_CONFIG_HOME/brelo/registry.txt")"
}

# ---- A walk through a whole desktop's panel -------------------------------------------

# dock_brelo_in STRIP WATCHER AREA: once the desktop has drawn its panel in
# the screen's STRIP (the picture kept in panel-before.png), Brelo ($brelo)
# started over a folder of pictures, its item registered with WATCHER, its
# icon found in AREA and its exported menu read. Calls on the item and its
# menu are logged from then on.
dock_brelo_in() {
  local strip=$1 watcher=$2 area=$3
  wait_until_still "$strip" "$DESKTOP_LOGS/panel-before.png" || fail "the panel did not settle"
  note "the desktop is ready"
  make_pictures
  watch_menu_calls
  watch_item_calls
  launch_brelo
  wait_for 60 item_registered || fail "Brelo's item did not register with $watcher"
  locate_icon_in "$strip" "$DESKTOP_LOGS/panel-before.png" || fail "Brelo's icon is not in $area"
  note "icon at $ICON_X,$ICON_Y"
  expect_exported_menu
}

# double_click_opens_one_settings_dialog: a double click on the icon opens
# the settings dialog, and only one, however many activations the desktop
# sends for it; then the dialog is closed with Cancel (Escape).
double_click_opens_one_settings_dialog() {
  local activations_before
  activations_before=$(activate_count)
  double_click_until_shown "Settings For Brelo" "$ICON_X" "$ICON_Y" ||
    fail "a double click opened no settings dialog"
  activated() { [ "$(activate_count)" -gt "$activations_before" ]; }
  wait_for 30 activated || fail "the desktop sent no Activate for the double click"
  # Brelo has read every call queued before this one when it answers.
  item_property Id >/dev/null || fail "Brelo's item stopped answering"
  one_window_for 5 "Settings For Brelo" || fail "a double click opened more than one settings dialog"
  note "the double click sent $(($(activate_count) - activations_before)) Activate call(s); one dialog"
  await_active "Settings For Brelo"
  xdotool key Escape
  wait_for 30 window_gone "Settings For Brelo" || fail "the settings dialog did not close on Escape"
}

# set_picture_and_quit_by_menu SHOTS_PREFIX: a right click opens Brelo's
# menu, its second entry the settings dialog, where the pictures' folder and
# OK put the picture on the screen; a right click again and Quit, the last
# entry, end Brelo with status 0. Screenshots of the menu and the picture.
set_picture_and_quit_by_menu() {
  open_desktop_menu
  screenshot "${1}_menu.png"
  xdotool key Down Down Return
  wait_for 30 window_shown "Settings For Brelo" || fail "Settings... in the menu opened no dialog"
  choose_pictures_and_ok
  wait_for 60 screen_shows red || fail "the picture is not on the screen; middle pixel: $(pixel 512 384)"
  note "the picture is on the screen"
  screenshot "${1}_wallpaper.png"

  open_desktop_menu
  xdotool key Down Down Down Return
  expect_brelo_exit 0 "Quit in the menu"
  note "PASS"
}

# ---- A sequence of wallpaper changes, each a picture of one colour ---------------------

# The colours of a sequence's pictures, far enough apart that a blend of two
# (a desktop's cross-fade) reads as neither. None is a desktop's own default.
SEQUENCE_COLOURS=(255,0,0 0,160,0 0,0,255 255,255,0 255,0,255 0,255,255 255,128,0 128,0,255
  255,255,255 128,128,128)

# sequence_colour CHANGE: the index in SEQUENCE_COLOURS of that change's picture.
sequence_colour() { echo $(($1 % ${#SEQUENCE_COLOURS[@]})); }

# centre_colour: the index in SEQUENCE_COLOURS of the colour in the middle of
# the screen, or -1 for any other.
centre_colour() {
  pixel $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2)) |
    awk -F'[(),]' -v palette="${SEQUENCE_COLOURS[*]}" '
      /^0,0:/ { r = $3 + 0; g = $4 + 0; b = $5 + 0; n = split(palette, colours, " ")
                for (i = 1; i <= n; i++) {
                  split(colours[i], c, ",")
                  if ((r - c[1])^2 + (g - c[2])^2 + (b - c[3])^2 < 40^2) { found = i; break }
                } }
      END { print found ? found - 1 : -1 }'
}

# put_sequence_picture CHANGE [SIZE]: the one picture in PICTURES becomes that
# change's colour; written beside it under a name Brelo does not list, then
# renamed, so Brelo never reads half a picture.
put_sequence_picture() {
  local colour=${SEQUENCE_COLOURS[$(sequence_colour "$1")]}
  mkdir -p "$PICTURES"
  convert -size "${2:-64x48}" "xc:rgb($colour)" "jpg:$PICTURES/next" || fail "no test picture"
  mv -f "$PICTURES/next" "$PICTURES/picture.jpg"
}

# The desktop's own record of its wallpaper, for the record commands below.
gnome_wallpaper_record() { gsettings get org.gnome.desktop.background picture-uri 2>/dev/null; }
cinnamon_wallpaper_record() { gsettings get org.cinnamon.desktop.background picture-uri 2>/dev/null; }
mate_wallpaper_record() { gsettings get org.mate.background picture-filename 2>/dev/null; }
xfce_wallpaper_record() {
  xfconf-query -c xfce4-desktop -l -v 2>/dev/null | awk '/\/last-image / { print $2 }' | sort -u
}

# The names Brelo has given its bitmap for the desktop: once a change is
# taken, the one on show and the one before it; a change killed or refused
# since adds its own until the next one is taken.
desktop_names_of_bitmap() {
  find "$XDG_DATA_HOME/brelo/drive_c/windows" -maxdepth 1 -name 'zidovarer-*.bmp' 2>/dev/null
}
# expect_few_desktop_names [MOST]: at most MOST names (2 unless told).
expect_few_desktop_names() {
  local names most=${1:-2}
  names=$(desktop_names_of_bitmap)
  [ "$(echo "$names" | grep -c .)" -le "$most" ] ||
    fail "the data folder holds more than $most desktop names: $(echo "$names" | tr '\n' ' ')"
}

# await_record_change CHANGE RECORD_COMMAND: waits until the desktop's record
# (RECORD_COMMAND's output) differs from RECORD, and keeps it there.
RECORD=
await_record_change() {
  local before=$RECORD record_command=$2
  record_changed() {
    RECORD=$("$record_command")
    [ -n "$RECORD" ] && [ "$RECORD" != "$before" ]
  }
  wait_for 90 record_changed || fail "change $1: the desktop's record stayed at '$before'"
}

# expect_change_shown CHANGE RECORD_COMMAND: once the desktop's record
# (RECORD_COMMAND's output) changes from RECORD, the middle of the screen,
# read every 0.25 s, shows the change's colour within 3 s and keeps it until
# 8 s after the record changed, and never shows the colour of any change
# before the previous one. RECORD is then the new record.
expect_change_shown() {
  local change=$1 record_command=$2
  local want seen start now elapsed shown_at= older
  want=$(sequence_colour "$change")
  await_record_change "$change" "$record_command"
  start=$(now_ms)
  while :; do
    seen=$(centre_colour)
    now=$(now_ms)
    elapsed=$((now - start))
    if [ "$seen" = "$want" ]; then
      shown_at=${shown_at:-$elapsed}
    else
      [ -n "$shown_at" ] &&
        fail "change $change: its colour showed at $shown_at ms, then colour $seen at $elapsed ms"
      for ((older = 0; older + 1 < change; older++)); do
        [ "$seen" = "$(sequence_colour "$older")" ] &&
          fail "change $change showed the picture of change $older at $elapsed ms"
      done
      [ "$elapsed" -gt 3000 ] && change_late "$change" "$want" "$start"
    fi
    [ "$elapsed" -ge 8000 ] && break
    # The next look a quarter second after this one began.
    sleep "$(awk -v left=$((250 - ($(now_ms) - now))) 'BEGIN { printf "%.3f", (left > 0 ? left : 0) / 1000 }')"
  done
  expect_few_desktop_names
  note "change $change shown after $shown_at ms and kept; the record names $RECORD"
}

# change_late CHANGE COLOUR START: fails, saying whether the change's colour
# came later (and when) or not at all.
change_late() {
  local middle
  middle=$(pixel $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT / 2)))
  centre_shows_it() { [ "$(centre_colour)" = "$2" ]; }
  if wait_for 30 centre_shows_it "$1" "$2"; then
    fail "change $1: not on the screen 3 s after the record named it, but $(($(now_ms) - $3)) ms after (middle at 3 s: $middle)"
  fi
  fail "change $1: not on the screen 30 s after the record named it (middle: $middle)"
}

# start_sequence_brelo: a new Brelo over PICTURES, its item registered;
# its first change starts as it does.
start_sequence_brelo() {
  write_settings "$PICTURES" 0000000a
  launch_brelo
  wait_for 60 item_registered || fail "Brelo's item did not register"
}

# settings_ok_by_exported_menu: Settings... in Brelo's exported menu, as the
# desktop's menu chooses it, then OK in the dialog (where the focus starts).
settings_ok_by_exported_menu() {
  wait_for 30 click_exported_entry "Settings..." || fail "Settings... could not be chosen"
  # Without X and without a shell that types keys, the dialog's OK is
  # pressed through accessibility.
  if [ -z "${DISPLAY:-}" ] && [ -z "$SCREEN_THROUGH_SHELL" ]; then
    press_ok_by_accessibility "Settings For Brelo"
    return
  fi
  wait_for 60 window_shown "Settings For Brelo" || fail "Settings... opened no dialog"
  await_active "Settings For Brelo"
  press_keys space
  wait_for 60 window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
}

quit_by_exported_menu() {
  wait_for 30 click_exported_entry "Quit" || fail "Quit could not be chosen"
  expect_brelo_exit 0 "Quit in the menu"
}

# show_change_sequence RECORD_COMMAND: eight changes in a row on a running
# desktop, by three Brelos in turn (the first killed, the others quitting) and
# by Settings and OK within each, each checked on the screen as
# expect_change_shown says.
show_change_sequence() {
  local record_command=$1 change=0
  PICTURES=$HOME/0pictures
  RECORD=$("$record_command")
  note "the desktop's record before Brelo: $RECORD"
  local brelo_run oks ending
  for brelo_run in "3 kill" "2 quit" "3 quit"; do
    read -r oks ending <<<"$brelo_run"
    put_sequence_picture "$change"
    start_sequence_brelo
    expect_change_shown "$change" "$record_command"
    for ((change++, oks--; oks > 0; change++, oks--)); do
      put_sequence_picture "$change"
      settings_ok_by_exported_menu
      expect_change_shown "$change" "$record_command"
    done
    if [ "$ending" = kill ]; then
      kill -KILL "$brelo_pid"
      wait "$brelo_pid" 2>/dev/null
      brelo_pid=
    else
      quit_by_exported_menu
    fi
  done
  note "PASS: $change changes, each on the screen in turn"
}

# ---- Brelo's windows through accessibility (AT-SPI), where X does not reach ------------

# a11y_call ARGUMENT...: a call on the session's accessibility bus.
a11y_call() {
  local address
  address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress 2>/dev/null | cut -d"'" -f2) && [ -n "$address" ] || return 1
  gdbus call --address "$address" "$@" 2>/dev/null
}

# brelo_on_a11y_bus: Brelo's connection on the accessibility bus; sets BRELO_A11Y.
BRELO_A11Y=
brelo_on_a11y_bus() {
  local name pid
  for name in $(a11y_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "':[0-9.]*'" | tr -d "'"); do
    pid=$(a11y_call --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" | grep -o '[0-9]\+' | tail -n1)
    [ "$pid" = "$brelo_pid" ] && { BRELO_A11Y=$name; return 0; }
  done
  return 1
}

a11y_name() {
  a11y_call --dest "$BRELO_A11Y" --object-path "$1" --method org.freedesktop.DBus.Properties.Get \
    org.a11y.atspi.Accessible Name | sed "s/^(<'//; s/'>,)\$//"
}
a11y_children() {
  a11y_call --dest "$BRELO_A11Y" --object-path "$1" --method org.a11y.atspi.Accessible.GetChildren |
    grep -o "objectpath '[^']*'" | cut -d"'" -f2
}

# a11y_find NAME [PATH]: the first object named NAME in Brelo's tree (or
# under PATH), breadth first; fails when there is none.
a11y_find() {
  local queue=("${2:-/org/a11y/atspi/accessible/root}") path
  while [ ${#queue[@]} -gt 0 ]; do
    path=${queue[0]}
    queue=("${queue[@]:1}")
    [ "$(a11y_name "$path")" = "$1" ] && { echo "$path"; return 0; }
    mapfile -t -O ${#queue[@]} queue < <(a11y_children "$path")
  done
  return 1
}
a11y_window_shown() { brelo_on_a11y_bus && a11y_find "$1" >/dev/null; }
a11y_window_gone() { brelo_on_a11y_bus && ! a11y_find "$1" >/dev/null; }

# press_ok_by_accessibility TITLE: Brelo's window TITLE shows, its OK button
# is pressed as an assistive technology presses it, and the window goes.
press_ok_by_accessibility() {
  local window button
  ok_button_found() { window=$(a11y_find "$1") && button=$(a11y_find OK "$window"); }
  wait_for 60 a11y_window_shown "$1" || fail "no window titled '$1' in Brelo's accessible tree"
  # A window just shown may not have listed its buttons yet.
  wait_for 30 ok_button_found "$1" || fail "'$1' has no OK button"
  a11y_call --dest "$BRELO_A11Y" --object-path "$button" --method org.a11y.atspi.Action.DoAction 0 \
    >/dev/null || fail "OK in '$1' could not be pressed"
  wait_for 60 a11y_window_gone "$1" || fail "'$1' did not close with OK"
}

# ---- KDE Plasma 6 on Wayland: kwin_wayland with its output on a private X screen -------

# enter_plasma_wayland_session "$@": skips unless KDE Plasma 6 and its
# Wayland compositor are installed, then runs the test in a private session.
# Plasma 5's Wayland session is not tested: Debian 12 installs Plasma 5 with
# kwin_x11 only.
enter_plasma_wayland_session() {
  require_desktop "KDE Plasma" plasmashell dbus-send gdbus
  [ "$(plasma_generation)" = 6 ] || skip_test "KDE Plasma 5 here: only Plasma 6 is tested on Wayland"
  require_desktop "KDE Plasma on Wayland" kwin_wayland kded6 Xvfb /usr/libexec/at-spi-bus-launcher
  enter_session "$@"
}

# start_plasma_wayland: kwin_wayland drawing in software, then kded6 and
# plasmashell as its Wayland clients; no client sees an X display. KWin 6.3
# composites with OpenGL only on a DRM render node, and only then serves its
# screenshot interface; without one (as here) it draws with QPainter, and
# nothing can ask it for the screen. So its output is a window filling a
# private Xvfb screen of the test's size (its X11-windowed backend), and the
# screen is read there (KWIN_OUTPUT_DISPLAY). Exports WAYLAND_DISPLAY;
# returns once the desktop shows the wallpaper plugin's picture.
start_plasma_wayland() {
  start_xvfb || fail "Xvfb did not start"
  KWIN_OUTPUT_DISPLAY=$DISPLAY
  unset DISPLAY
  start_system_bus
  plasma_environment wayland
  spawn kwin kwin_wayland --x11-display "$KWIN_OUTPUT_DISPLAY" --width "$SCREEN_WIDTH" \
    --height "$SCREEN_HEIGHT" --socket brelo-kwin --no-lockscreen --no-global-shortcuts
  kwin_socket_made() { [ -S "$XDG_RUNTIME_DIR/brelo-kwin" ]; }
  wait_for 60 kwin_socket_made || fail "kwin_wayland did not open its socket"
  export WAYLAND_DISPLAY=brelo-kwin QT_QPA_PLATFORM=wayland
  update_bus_environment WAYLAND_DISPLAY QT_QPA_PLATFORM
  wait_for_bus_name 120 org.kde.KWin || fail "kwin_wayland did not start"
  wait_for 60 kwin_output_shown || fail "kwin_wayland did not show its output"
  spawn kded6 kded6
  spawn plasmashell plasmashell --no-respawn
  await_plasma_shell
  await_plasma_wallpaper
}

# kwin_wayland's output window covers the whole private X screen.
kwin_output_shown() {
  DISPLAY=$KWIN_OUTPUT_DISPLAY list_windows |
    awk -v size="${SCREEN_WIDTH}x${SCREEN_HEIGHT}" '$3 == 1 && $4 == 0 && $5 == 0 && $6 "x" $7 == size { found = 1 }
      END { exit !found }'
}

# ---- Wayland: a headless sway and the swaybg processes that draw backgrounds -----

# shot NAME: the screen, kept in the logs as NAME.png.
shot() { screenshot "$DESKTOP_LOGS/$1.png"; }
# is_colour R G B X Y: the pixel is within 16 of that colour (the pictures are JPEGs).
is_colour() {
  pixel "$4" "$5" | grep -o 'srgb([0-9]*,[0-9]*,[0-9]*)' | tr -c '0-9\n' ' ' |
    awk -v r="$1" -v g="$2" -v b="$3" \
      'function near(a, c) { return a - c <= 16 && c - a <= 16 } { exit !(near($1, r) && near($2, g) && near($3, b)) }'
}
# Points around the middle of the screen, away from the bar at the top.
screen_is() { is_colour "$@" 512 384 && is_colour "$@" 300 250 && is_colour "$@" 800 550; }
declare -A PICTURE_RGB=([red]="255 0 0" [green]="0 128 0" [blue]="0 0 255" [grey]="80 80 80")
screen_is_colour() { screen_is ${PICTURE_RGB[$1]}; }

# use_picture COLOUR: Brelo's folder holds one picture of that colour; one minute between passes.
use_picture() {
  mkdir -p "$HOME/$1"
  convert -size 64x48 "xc:$1" "$HOME/$1/$1.jpg"
  write_settings "$HOME/$1" 00000001
}

# This session's processes of a program: the test user may run other sessions.
# A process that is ending may refuse its environment: it is not listed.
own_pids() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -x "$1"); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
  done
}
swaybg_pids() { own_pids swaybg; }
swaybg_count() { swaybg_pids | grep -c .; }
parent_of() { ps -o ppid= -p "$1" | tr -d ' '; }
session_of() { ps -o sid= -p "$1" | tr -d ' '; }
# sway starts its swaybg with the connection handed over in WAYLAND_SOCKET.
started_by_sway() { tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -q '^WAYLAND_SOCKET='; }
# one_swaybg: exactly one swaybg runs; ONE_SWAYBG names it. The checks below
# look at that one, from a single listing.
ONE_SWAYBG=
one_swaybg() {
  local pids
  pids=$(swaybg_pids)
  [ -n "$pids" ] && [ "$(grep -c . <<<"$pids")" -eq 1 ] && ONE_SWAYBG=$pids
}
# One swaybg, and not the one given.
one_swaybg_other_than() { one_swaybg && [ "$ONE_SWAYBG" != "$1" ]; }
# One swaybg, the one given.
only_swaybg() { one_swaybg && [ "$ONE_SWAYBG" = "$1" ]; }
# One swaybg, started by sway for its own background.
one_swaybg_of_sway() { one_swaybg && started_by_sway "$ONE_SWAYBG"; }
# One swaybg, in a session of its own, not sway's.
one_swaybg_of_its_own() {
  one_swaybg && ! started_by_sway "$ONE_SWAYBG" && [ "$(session_of "$ONE_SWAYBG")" = "$ONE_SWAYBG" ]
}
# The figures a reader of the log compares: the centre pixel and who draws it.
note_centre() { echo "[${SECONDS}s] $1: centre $(pixel 512 384 | grep -o 'srgb([^)]*)'), swaybg: $(describe_swaybg | tr '\n' ';')"; }
describe_swaybg() { local pid; for pid in $(swaybg_pids); do ps -o pid=,ppid=,sid=,args= -p "$pid"; done; }
# The swaybg processes Brelo leaves behind outlive it by design: end them with the test.
end_session_swaybg() { local pid; for pid in $(swaybg_pids); do kill "$pid" 2>/dev/null; done; }

watcher_items() {
  dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher \
    /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
    string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems 2>/dev/null
}
watcher_up() { watcher_items >/dev/null; }
wayland_socket() { ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -x 'wayland-[0-9]*' | head -n1; }
wayland_up() { [ -n "$(wayland_socket)" ]; }
sway_socket() { ls "$XDG_RUNTIME_DIR"/sway-ipc.*."$SWAY_PID".sock 2>/dev/null | head -n1; }
sway_socket_up() { [ -n "$(sway_socket)" ]; }

# enter_sway_session "$@": skips unless sway and the tools that look at it are
# installed, then runs the test in a private session (enter_session) as a
# user of its own (sway refuses root); the swaybg processes it leaves end
# with it.
enter_sway_session() {
  require_desktop sway sway swaybg grim waybar setpriv dbus-send gdbus convert
  SESSION_USER=brelotest SESSION_SHOTS=$(dirname "$brelo")/desktop-screenshots enter_session "$@"
  trap 'status=$?; end_session_swaybg; (exit $status); session_cleanup' EXIT
}

# start_headless_sway [PROGRAM]: sway (or PROGRAM, a link to it under another
# name) on a 1024x768 headless output, in a private session (enter_session),
# with a grey background in its config, drawn by a swaybg it starts, and
# waybar's tray (StatusNotifierItem). Exports WAYLAND_DISPLAY; sets SWAY_PID
# and SWAY_IPC, its IPC socket.
SWAY_PID=
SWAY_IPC=
start_headless_sway() {
  cat >"$SESSION_WORK/sway.conf" <<'CONF'
xwayland disable
output HEADLESS-1 resolution 1024x768
output * bg #505050 solid_color
CONF
  mkdir -p "$XDG_CONFIG_HOME/waybar"
  cat >"$XDG_CONFIG_HOME/waybar/config" <<'CONF'
{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],
  "tray": { "icon-size": 24, "spacing": 4 } }
CONF
  export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_SESSION_TYPE=wayland
  spawn sway "${1:-sway}" -c "$SESSION_WORK/sway.conf"
  SWAY_PID=${DESKTOP_PIDS[-1]}
  wait_for 30 wayland_up || fail "sway did not start"
  wait_for 30 sway_socket_up || fail "sway opened no IPC socket"
  export WAYLAND_DISPLAY=$(wayland_socket)
  SWAY_IPC=$(sway_socket)
  spawn waybar waybar
  wait_for 30 watcher_up || fail "waybar's tray did not come up"
  wait_for 30 screen_is_colour grey || { shot sway_not_grey; fail "sway's own background did not show; middle pixel $(pixel 512 384)"; }
  wait_for 30 one_swaybg_of_sway || fail "sway's own swaybg is not the one running: $(describe_swaybg)"
  note_centre "sway's own background"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -e
  start_virtual_desktop
  start_tray
  echo "virtual desktop on DISPLAY=$DISPLAY" >&2
  "$@"
fi
