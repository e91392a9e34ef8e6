#!/bin/bash
# Two Brelos of one user on two displays at once (two X servers), sharing the
# home, the settings store and the data folder; each reads its own folder of
# pictures ("pictures" below its own current folder): red ones on the first
# display, blue ones on the second. Each display's desktop is pcmanfm's, as a
# stand-in: it takes the name it is handed, draws that file on its root window
# and logs the name.
#
# Twenty rounds: both Brelos started at once (each start makes one change),
# the first display's first in odd rounds, the second's in even ones, so their
# changes overlap and come in both orders. After each round every display shows
# its own colour, and the name its desktop shows and the one before still
# exist: no change of one display touched what the other shows.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_root_window_desktop
first=$DISPLAY
start_another_screen || fail "no second virtual screen"
second=$DISPLAY

# The stand-in pcmanfm: only the wallpaper request, carried out as pcmanfm's
# desktop does, by reading the named file. The names a desktop took are logged
# in $work/names-<display>, one a line.
mkdir -p "$work/bin"
cat >"$work/bin/pcmanfm" <<EOF
#!/bin/bash
case "\$1" in --set-wallpaper=*) ;; *) exit 2 ;; esac
feh --no-fehbg --bg-fill "\${1#--set-wallpaper=}" || exit 1
echo "\${1#--set-wallpaper=}" >>"$work/names-\$DISPLAY"
EOF
chmod +x "$work/bin/pcmanfm"
export PATH=$work/bin:$PATH

# A window of class pcmanfm typed as the desktop's, as pcmanfm's own, out of
# the way of the points the colour is read at.
start_stand_in_desktop() {
  spawn desktop xmessage -name pcmanfm -title "stand-in desktop" -geometry +0+700 desktop
  wait_for 30 window_shown "stand-in desktop" || return 1
  xprop -id "$(window_titled "stand-in desktop")" -f _NET_WM_WINDOW_TYPE 32a \
    -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DESKTOP
}
for display in "$first" "$second"; do
  DISPLAY=$display start_stand_in_desktop || fail "no stand-in desktop on $display"
done

# Big enough that a conversion takes a while, so the two overlap.
make_folder() {
  mkdir -p "$work/$1/pictures" || return 1
  convert -size 1600x1200 "xc:$2" -quality 90 "$work/$1/pictures/$2.jpg"
}
make_folder first red && make_folder second blue || fail "cannot make the pictures"
write_settings pictures 00000000

# launch WHICH DISPLAY: that display's Brelo in its own folder; sets pid_WHICH.
launch() {
  (cd "$work/$1" && DISPLAY=$2 exec "$brelo") 2>>"$work/$1.err" &
  printf -v "pid_$1" %s "$!"
}

# end WHICH: SIGTERM to that display's Brelo, which ends with status 0.
end() {
  local pid_name=pid_$1
  local pid=${!pid_name}
  kill -TERM "$pid"
  wait_for 30 process_gone "$pid" || fail "the $1 display's Brelo did not end"
  wait "$pid" || fail "the $1 display's Brelo ended with status $?: $(cat "$work/$1.err")"
}
trap 'kill -KILL ${pid_first:-} ${pid_second:-} 2>/dev/null; work_cleanup' EXIT

changed_since() { [ "$(DISPLAY=$1 root_pixmap)" != "$2" ]; }

# expect_names_exist DISPLAY: the name its desktop shows and the one before.
expect_names_exist() {
  local name
  while read -r name; do
    [ -e "$name" ] || fail "round $round: $1 took $name, which is gone; the folder holds: $(ls "$(dirname "$name")")"
  done < <(tail -n2 "$work/names-$1")
}

for ((round = 1; round <= 20; round++)); do
  before_first=$(DISPLAY=$first root_pixmap)
  before_second=$(DISPLAY=$second root_pixmap)
  if ((round % 2)); then
    launch first "$first"
    launch second "$second"
  else
    launch second "$second"
    launch first "$first"
  fi
  wait_for 60 changed_since "$first" "$before_first" ||
    fail "round $round: no change on the first display: $(cat "$work/first.err")"
  wait_for 60 changed_since "$second" "$before_second" ||
    fail "round $round: no change on the second display: $(cat "$work/second.err")"
  DISPLAY=$first screen_shows red || fail "round $round: the first display shows $(DISPLAY=$first pixel 512 384)"
  DISPLAY=$second screen_shows blue || fail "round $round: the second display shows $(DISPLAY=$second pixel 512 384)"
  end first
  end second
  expect_names_exist "$first"
  expect_names_exist "$second"
  note "round $round: each display its own picture, its names there"
done
echo "PASS"
