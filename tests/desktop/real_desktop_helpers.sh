#!/bin/bash
# Helpers for the tests on whole desktops (Xfce, MATE, GNOME, Cinnamon): a
# private home and session bus, Xvfb, the desktop's own processes, and what a
# person sees of Brelo there (its icon in the panel, its menu, its dialogs,
# the picture on the screen).
#
# A test sources this file first thing, then calls
#   require_desktop NAME CMD...   # (tray_helpers.sh) skips unless the desktop is installed and wanted
#   rd_enter_session "$@"     # re-runs the test in a private home under a private session bus
#   rd_start_x                # Xvfb on a free display; exports DISPLAY
#   rd_spawn NAME CMD...      # a desktop process, logged to $RD_LOGS/NAME.log
# Everything started here ends with the test, and the private home with it.
RD_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$RD_HERE/tray_helpers.sh"

RD_PIDS=()
RD_BRELO_PID=
RD_SCREEN_WIDTH=1024
RD_SCREEN_HEIGHT=768

# rd_note MESSAGE: a step of the test, with the seconds since it started.
rd_note() { echo "[${SECONDS}s] $*"; }

# rd_enter_session "$@": runs the calling test again in a private home and XDG
# folders under a session bus of its own, then removes the home. The bus and
# every service it starts on demand (dconf, xfconfd, ...) get the private
# home, so nothing here can write the real user's settings.
rd_enter_session() {
  [ -n "${BRELO_RD_WORK:-}" ] && { rd_prepare_session; return 0; }
  local work status
  work=$(mktemp -d "${TMPDIR:-/tmp}/brelo-desktop.XXXXXX")
  chmod 700 "$work"
  mkdir -p "$work"/{home,config,data,cache,state,runtime,logs}
  chmod 700 "$work/runtime"
  (
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY XAUTHORITY \
      SESSION_MANAGER DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID XDG_SESSION_ID XDG_SESSION_TYPE \
      XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP XDG_SEAT XDG_VTNR QT_QPA_PLATFORMTHEME
    export BRELO_RD_WORK=$work HOME=$work/home XDG_CONFIG_HOME=$work/config \
      XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state \
      XDG_RUNTIME_DIR=$work/runtime XDG_DATA_DIRS=/usr/local/share:/usr/share \
      XDG_CONFIG_DIRS=/etc/xdg NO_AT_BRIDGE=1 LANG=C.UTF-8
    # The bus's own messages (services it starts, their warnings) go to a log;
    # the test's output keeps the test's standard error, handed over as fd 3.
    exec 3>&2
    exec dbus-run-session -- bash "$(realpath "$0")" "$@" 2>"$work/logs/session-bus.log"
  )
  status=$?
  # A process that was still ending may have written into the home meanwhile.
  local attempt
  for attempt in 1 2 3; do
    rd_end_leftovers "$work"
    rm -rf "$work" 2>/dev/null && break
  done
  exit "$status"
}

rd_prepare_session() {
  exec 2>&3 3>&-
  RD_WORK=$BRELO_RD_WORK
  RD_LOGS=$RD_WORK/logs
  trap rd_cleanup EXIT
}

# Ends every process that still carries this test's private session in its
# environment: services the bus started on demand and anything a desktop
# process left behind. Only this test's own processes match.
rd_end_leftovers() {
  local marker="BRELO_RD_WORK=$1" pid
  for pid in $(rd_session_pids "$marker"); do
    kill -TERM "$pid" 2>/dev/null
  done
  wait_for 10 rd_no_session_pids "$marker" && return 0
  for pid in $(rd_session_pids "$marker"); do
    kill -KILL "$pid" 2>/dev/null
  done
}

rd_session_pids() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "$1" && echo "$pid"
  done
}

rd_no_session_pids() { [ -z "$(rd_session_pids "$1")" ]; }

rd_cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    rd_screenshot "$RD_LOGS/at-failure.png" 2>/dev/null
    rd_show_logs
  fi
  [ -n "$RD_BRELO_PID" ] && kill "$RD_BRELO_PID" 2>/dev/null
  local i
  for ((i = ${#RD_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${RD_PIDS[i]}" 2>/dev/null
  done
  for ((i = ${#RD_PIDS[@]} - 1; i >= 0; i--)); do
    wait_for 10 process_gone "${RD_PIDS[i]}" || kill -KILL "${RD_PIDS[i]}" 2>/dev/null
  done
  # Kept for a person to look at when asked to.
  if [ -n "${BRELO_RD_KEEP:-}" ]; then
    mkdir -p "$BRELO_RD_KEEP" && cp -r "$RD_LOGS/." "$BRELO_RD_KEEP/"
  fi
  exit "$status"
}

# The last lines of every log, so a failure in CI says what the desktop did.
rd_show_logs() {
  local log
  for log in "$RD_LOGS"/*.log; do
    [ -s "$log" ] || continue
    echo "---- ${log##*/} (last lines)" >&2
    tail -n 15 "$log" >&2
  done
}

# rd_start_x: a virtual screen on a free display (-displayfd), told to the
# bus so that the services it starts can open it.
rd_start_x() {
  local display_file=$RD_WORK/display
  Xvfb -displayfd 5 -screen 0 "${RD_SCREEN_WIDTH}x${RD_SCREEN_HEIGHT}x24" -noreset \
    -nolisten tcp 5>"$display_file" 2>"$RD_LOGS/xvfb.log" &
  RD_PIDS+=($!)
  rd_display_known() { [ -s "$display_file" ]; }
  wait_for 30 rd_display_known || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$display_file")"
  rd_update_bus_environment DISPLAY
}

# rd_update_bus_environment NAME...: services the bus starts from now on see
# these variables as this test has them.
rd_update_bus_environment() {
  dbus-update-activation-environment "$@" >>"$RD_LOGS/bus-environment.log" 2>&1 ||
    fail "the session bus did not take the environment"
}

# rd_spawn NAME COMMAND...: a desktop process in the background, ended with the test.
rd_spawn() {
  local name=$1
  shift
  "$@" >>"$RD_LOGS/$name.log" 2>&1 &
  RD_PIDS+=($!)
}

rd_bus_has() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# rd_wait_for_bus_name SECONDS NAME
rd_wait_for_bus_name() { wait_for "$1" rd_bus_has "$2"; }

# The X window of a top-level named exactly NAME, if one is shown.
rd_window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
rd_window_count() { rd_window_named "$1" | grep -c .; }
rd_window_shown() { [ "$(rd_window_count "$1")" -gt 0 ]; }
rd_window_gone() { ! rd_window_shown "$1"; }

# rd_screenshot FILE [GEOMETRY]: the screen as a person sees it (what the
# compositor put on it, where one runs), or the part given as WxH+X+Y.
rd_screenshot() {
  if [ -n "${2:-}" ]; then
    import -silent -window root -crop "$2" +repage "$1"
  else
    import -silent -window root "$1"
  fi
}

# ---- Brelo -------------------------------------------------------------------

# rd_pictures_folder: a folder of one red picture, the first folder of the
# home in the folder browser (digits sort before letters), so the browser's
# keys reach it on every desktop whatever else the desktop puts in the home.
RD_PICTURES=
rd_make_pictures() {
  RD_PICTURES=$HOME/0pictures
  mkdir -p "$RD_PICTURES"
  convert -size 64x48 xc:red "$RD_PICTURES/red.jpg" || fail "no test picture"
}

rd_start_brelo() {
  local brelo=$1
  QT_QPA_PLATFORM=xcb "$brelo" >"$RD_LOGS/brelo.log" 2>&1 &
  RD_BRELO_PID=$!
}

# rd_expect_brelo_exit STATUS WHAT: Brelo ends by itself with STATUS.
rd_expect_brelo_exit() {
  wait_for 30 process_gone "$RD_BRELO_PID" || fail "Brelo did not end after $2"
  wait "$RD_BRELO_PID"
  local status=$?
  RD_BRELO_PID=
  [ "$status" -eq "$1" ] || fail "Brelo ended with status $status after $2"
}

# Brelo's StatusNotifierItem as the desktop's watcher lists it: sets RD_ITEM
# (its bus name) and RD_ITEM_PATH, from the entry whose owner is Brelo's process.
RD_ITEM=
RD_ITEM_PATH=
rd_item_registered() {
  local entry service pid
  for entry in $(gdbus call --session --dest org.kde.StatusNotifierWatcher \
    --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null | grep -o "'[^']*'" | tr -d "'"); do
    # Entries read "NAME/PATH" or "NAME@/PATH" (or only NAME) by watcher.
    service=${entry%%[/@]*}
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$service" 2>/dev/null |
      grep -o '[0-9]\+' | tail -n1)
    if [ "$pid" = "$RD_BRELO_PID" ]; then
      RD_ITEM=$service
      RD_ITEM_PATH=${entry#"$service"}
      RD_ITEM_PATH=${RD_ITEM_PATH#@}
      RD_ITEM_PATH=${RD_ITEM_PATH:-/StatusNotifierItem}
      return 0
    fi
  done
  return 1
}

rd_item_property() {
  gdbus call --session --dest "$RD_ITEM" --object-path "$RD_ITEM_PATH" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}

# The labels of the menu that Brelo's item exports, one a line, in order,
# without mnemonic marks.
rd_exported_menu_labels() {
  local menu
  menu=$(rd_item_property Menu | grep -o "objectpath '[^']*'" | cut -d"'" -f2)
  [ -n "$menu" ] && [ "$menu" != "/NO_DBUSMENU" ] || return 1
  gdbus call --session --dest "$RD_ITEM" --object-path "$menu" \
    --method com.canonical.dbusmenu.GetLayout -- 0 -1 "[]" |
    grep -o "'label': <'[^']*'>" | sed "s/^'label': <'//; s/'>\$//; s/_\\([^_]\\)/\\1/g; s/__/_/g"
}

# Every call a desktop makes on the exported menu, for the test to read.
rd_watch_menu_calls() {
  rd_spawn menu-calls dbus-monitor --session "type='method_call',interface='com.canonical.dbusmenu'"
}

# The desktop asked the menu to open (libdbusmenu's "opened" event or AboutToShow).
rd_menu_opened_count() {
  grep -cE 'member=(AboutToShow|AboutToShowGroup)|string "opened"' "$RD_LOGS/menu-calls.log"
}

# ---- The icon on the screen --------------------------------------------------

# rd_find_icon GEOMETRY BEFORE AFTER: prints "X Y", the middle of Brelo's icon
# inside the screen part GEOMETRY (WxH+X+Y), found as the pixels that changed
# from the screenshot BEFORE to AFTER and have the icon's colours (its blue
# sky, green hills and yellow sun). A clock's changed digits have none of
# them; of several groups of such pixels (a panel that was still drawing its
# own icons), the largest one no wider than an icon is Brelo's.
rd_find_icon() {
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

# rd_locate_icon_in GEOMETRY BEFORE: waits until Brelo's icon shows in that
# part of the screen (compared with the screenshot BEFORE taken without it)
# and sets RD_ICON_X and RD_ICON_Y to its middle.
RD_ICON_X=
RD_ICON_Y=
rd_locate_icon_in() {
  local geometry=$1 before=$2 position
  rd_icon_drawn() {
    rd_screenshot "$RD_LOGS/panel-with-icon.png" "$geometry" || return 1
    position=$(rd_find_icon "$geometry" "$before" "$RD_LOGS/panel-with-icon.png") || return 1
  }
  wait_for 60 rd_icon_drawn || return 1
  read -r RD_ICON_X RD_ICON_Y <<<"$position"
}

rd_click_icon() {
  local button=$1 repeat=${2:-1}
  xdotool mousemove "$RD_ICON_X" "$RD_ICON_Y" sleep 0.2 click --repeat "$repeat" --delay 120 "$button"
}

# ---- The picture on the screen ------------------------------------------------

rd_pixel() { import -silent -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n1; }

# The desktop shows the red picture: points around the middle of the screen,
# where no panel, icon or window is, are red.
rd_screen_is_red() {
  local point
  for point in "512 384" "300 300" "700 500"; do
    # shellcheck disable=SC2086
    rd_pixel $point | grep -qE '\((2[3-5][0-9]),([0-9]|[1-2][0-9]),([0-9]|[1-2][0-9])\)' || return 1
  done
}

# ---- The settings dialog ------------------------------------------------------

# rd_focus_window WINDOW: the window has the keyboard before a test types: on
# a busy machine the window manager may still be giving it the focus.
rd_focus_window() {
  local window=$1
  rd_window_focused() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] ||
      [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$window" ]
  }
  xdotool windowactivate "$window" 2>/dev/null
  wait_for 15 rd_window_focused && return 0
  xdotool windowfocus "$window" 2>/dev/null
  wait_for 15 rd_window_focused || fail "window $window did not get the keyboard"
}

# In an open settings dialog, with the keyboard as the end-to-end test does:
# "...", the folder browser's Home, its first folder, OK, then OK.
rd_choose_pictures_and_ok() {
  local settings
  settings=$(rd_window_named "Settings For Brelo" | head -n1)
  [ -n "$settings" ] || fail "no settings dialog"
  rd_focus_window "$settings"
  # Focus starts on OK; the tab order is OK, Cancel, folder, "...", minutes.
  xdotool key Tab Tab Tab space
  wait_for 30 rd_window_shown "Browse for Folder" || fail "the folder browser did not open"
  local browser
  browser=$(rd_window_named "Browse for Folder" | head -n1)
  rd_focus_window "$browser"
  # Desktop > Computer > "/", Home: open Home and take its first folder.
  xdotool key Down Down Down Right Down Return
  wait_for 30 rd_window_gone "Browse for Folder" || fail "the folder browser did not close with OK"
  wait_for 30 rd_window_shown "Settings For Brelo" || fail "the settings dialog closed with the folder browser"
  settings=$(rd_window_named "Settings For Brelo" | head -n1)
  rd_focus_window "$settings"
  # Back on "...": Tab to the minutes, Tab to OK, press it.
  xdotool key Tab Tab space
  wait_for 30 rd_window_gone "Settings For Brelo" || fail "the settings dialog did not close with OK"
  grep -q "0pictures" "$XDG_CONFIG_HOME/brelo/registry.txt" || fail "the folder was not saved"
}

# rd_wait_until_still GEOMETRY FILE: waits until that part of the screen stops
# changing (the desktop has drawn its panel) and keeps the last picture in FILE.
rd_wait_until_still() {
  local geometry=$1 file=$2
  rd_screenshot "$file" "$geometry" || return 1
  rd_part_still() {
    rd_screenshot "$RD_WORK/still.png" "$geometry" || return 1
    local changed
    changed=$(compare -metric AE "$file" "$RD_WORK/still.png" null: 2>&1)
    cp "$RD_WORK/still.png" "$file"
    [ "$changed" = "0" ]
  }
  # Three screenshots in a row alike: each takes its own time to make, so a
  # slow machine spreads them out rather than cutting the check short.
  rd_part_still_a_while() { rd_part_still && rd_part_still && rd_part_still; }
  wait_for 90 rd_part_still_a_while
}

# rd_expect_exported_menu: Brelo's item exports its menu with Brelo's entries.
rd_expect_exported_menu() {
  local labels expected=$'About Brelo...\nSettings...\nQuit'
  labels=$(rd_exported_menu_labels | grep .) ||
    fail "Brelo's item exports no menu (Menu is $(rd_item_property Menu 2>&1))"
  [ "$labels" = "$expected" ] || fail "the exported menu reads: $(echo "$labels" | tr '\n' '|')"
}

# The part of the screen around the icon where its menu opens: 400x300,
# below the icon on a top panel, above it on a bottom one.
rd_menu_area() {
  local left=$((RD_ICON_X - 200)) top=0
  ((left < 0)) && left=0
  ((left > RD_SCREEN_WIDTH - 400)) && left=$((RD_SCREEN_WIDTH - 400))
  ((RD_ICON_Y > RD_SCREEN_HEIGHT / 2)) && top=$((RD_SCREEN_HEIGHT - 300))
  echo "400x300+$left+$top"
}

# rd_open_menu_by_right_click: a right click on the icon, and the desktop opens
# the exported menu: it tells the menu so (as every dbusmenu host does) and
# draws it next to the icon, ready for the keyboard. A desktop's menu that
# cannot take the pointer at that moment (xapp-sn-watcher's, while the
# window manager still moves the focus from a closed dialog) stays shut; a
# person then clicks again, and so does this, twice at most.
rd_open_menu_by_right_click() {
  local opened_before area attempt
  area=$(rd_menu_area)
  rd_screenshot "$RD_WORK/menu-closed.png" "$area"
  rd_menu_opened_more() { [ "$(rd_menu_opened_count)" -gt "$opened_before" ]; }
  # A tool-tip or the icon's highlight changes far fewer pixels than a menu.
  rd_menu_drawn() {
    rd_screenshot "$RD_WORK/menu-open.png" "$area" || return 1
    local changed
    changed=$(compare -metric AE "$RD_WORK/menu-closed.png" "$RD_WORK/menu-open.png" null: 2>&1)
    [ "${changed%%.*}" -gt 5000 ] 2>/dev/null
  }
  for attempt in 1 2 3; do
    opened_before=$(rd_menu_opened_count)
    rd_click_icon 3
    wait_for 30 rd_menu_opened_more || fail "no menu opened after a right click on the icon"
    wait_for 15 rd_menu_drawn && return 0
    echo "the menu was asked for but not drawn (right click $attempt)" >&2
    xdotool key Escape
  done
  fail "the menu did not show next to the icon"
}

# rd_start_system_bus: a system bus of this test's own, named by
# DBUS_SYSTEM_BUS_ADDRESS, for desktops that look up the login manager there.
# It starts no services, so such a look-up fails at once instead of waiting.
rd_start_system_bus() {
  local config=$RD_WORK/system-bus.conf socket=$RD_WORK/system_bus_socket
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
  rd_spawn system-bus dbus-daemon --nofork --config-file="$config"
  rd_socket_made() { [ -S "$socket" ]; }
  wait_for 30 rd_socket_made || fail "the private system bus did not start"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$socket
  rd_update_bus_environment DBUS_SYSTEM_BUS_ADDRESS
}

# rd_one_window_for SECONDS NAME: exactly one window named NAME, and no
# second one turns up within SECONDS.
rd_one_window_for() {
  local deadline=$((SECONDS + $1)) count
  while [ "$SECONDS" -lt "$deadline" ]; do
    count=$(rd_window_count "$2")
    [ "$count" -eq 1 ] || { echo "$count windows named \"$2\"" >&2; return 1; }
    sleep 0.2
  done
}

# Every call a desktop makes on Brelo's item (Activate, ContextMenu, ...).
rd_watch_item_calls() {
  rd_spawn item-calls dbus-monitor --session "type='method_call',interface='org.kde.StatusNotifierItem'"
}

rd_activate_count() { grep -c 'member=Activate$\|member=Activate ' "$RD_LOGS/item-calls.log"; }

# rd_double_click_opens_one_settings_dialog: a double click on the icon opens
# the settings dialog, and only one, however many activations the desktop
# sends for it; then the dialog is closed with Cancel (Escape).
rd_double_click_opens_one_settings_dialog() {
  local activations_before
  activations_before=$(rd_activate_count)
  rd_click_icon 1 2
  wait_for 30 rd_window_shown "Settings For Brelo" || fail "a double click opened no settings dialog"
  rd_activated() { [ "$(rd_activate_count)" -gt "$activations_before" ]; }
  wait_for 30 rd_activated || fail "the desktop sent no Activate for the double click"
  # Brelo has read every call queued before this one when it answers.
  rd_item_property Id >/dev/null || fail "Brelo's item stopped answering"
  rd_one_window_for 5 "Settings For Brelo" || fail "a double click opened more than one settings dialog"
  rd_note "the double click sent $(($(rd_activate_count) - activations_before)) Activate call(s); one dialog"
  local settings
  settings=$(rd_window_named "Settings For Brelo")
  rd_focus_window "$settings"
  xdotool key Escape
  wait_for 30 rd_window_gone "Settings For Brelo" || fail "the settings dialog did not close on Escape"
}

# ---- The walk through a panel's notification area ---------------------------

# rd_dock_brelo_in STRIP WATCHER AREA: Brelo ($brelo) started over a folder of
# pictures, its item registered with WATCHER, its icon found in AREA (drawn in
# the screen's STRIP, as rd_wait_until_still left it in panel-before.png) and
# its exported menu read.
rd_dock_brelo_in() {
  local strip=$1 watcher=$2 area=$3
  rd_make_pictures
  rd_watch_menu_calls
  rd_start_brelo "$brelo"
  wait_for 60 rd_item_registered || fail "Brelo's item did not register with $watcher"
  rd_locate_icon_in "$strip" "$RD_LOGS/panel-before.png" || fail "Brelo's icon is not in $area"
  rd_note "icon at $RD_ICON_X,$RD_ICON_Y"
  rd_expect_exported_menu
}

# rd_set_picture_and_quit_by_menu SHOTS_PREFIX: a right click opens Brelo's
# menu, its second entry the settings dialog, where the pictures' folder and
# OK put the picture on the screen; a right click again and Quit, the last
# entry, end Brelo with status 0. Screenshots of the menu and the picture.
rd_set_picture_and_quit_by_menu() {
  rd_open_menu_by_right_click
  rd_screenshot "${1}_menu.png"
  xdotool key Down Down Return
  wait_for 30 rd_window_shown "Settings For Brelo" || fail "Settings... in the menu opened no dialog"
  rd_choose_pictures_and_ok
  wait_for 60 rd_screen_is_red || fail "the picture is not on the screen; middle pixel: $(rd_pixel 512 384)"
  rd_note "the picture is on the screen"
  rd_screenshot "${1}_wallpaper.png"

  rd_open_menu_by_right_click
  xdotool key Down Down Down Return
  rd_expect_brelo_exit 0 "Quit in the menu"
  rd_note "PASS"
}

# rd_start_xfce: Xvfb and the Xfce desktop on it (xfwm4 without compositing,
# the panel in its default layout, so it asks no first-run question, and
# xfdesktop drawing the background), up to xfconfd and the panel's status tray.
rd_start_xfce() {
  export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
  rd_start_x
  rd_update_bus_environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
  local panel_config=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$panel_config"
  cp /etc/xdg/xfce4/panel/default.xml "$panel_config/xfce4-panel.xml" ||
    fail "no default panel configuration"
  rd_spawn xfwm4 xfwm4 --compositor=off
  rd_spawn xfce4-panel xfce4-panel
  rd_spawn xfdesktop xfdesktop
  rd_wait_for_bus_name 60 org.xfce.Xfconf || fail "xfconfd did not start"
  rd_wait_for_bus_name 60 org.kde.StatusNotifierWatcher ||
    fail "the panel's status tray did not start"
}
