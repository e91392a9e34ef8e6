#!/bin/bash
# The program as installed (cmake --install into a temporary prefix) docks in
# a tray and shows a picture, converted by the module it loads from the
# installed library folder. A second start on the same display leaves one icon, opens the
# running Brelo's settings, says that Brelo is already running and ends with
# status 0. After the first is killed (no chance to clean up), a new start is
# not blocked by what it left.
set -u
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
brelo_build=$(dirname "$(realpath "$1")")
here=$(dirname "$0")
source "$here/desktop_helpers.sh"

work=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill -9 "$first" 2>/dev/null
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT
cmake --install "$brelo_build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"
brelo="$work/prefix/bin/brelo"
[ -x "$brelo" ] || fail "no installed program at $brelo"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
cd "$work/home" || fail "no home"

start_virtual_desktop || fail "no virtual desktop"
start_tray

make_pictures
write_settings "$PICTURES" 0000000a
"$brelo" 2>"$work/first.err" &
first=$!
wait_for 30 icon_docked || fail "the installed program did not dock: $(cat "$work/first.err")"
wait_for 60 screen_shows red || fail "the installed program showed no picture: $(cat "$work/first.err")"

timeout 60 "$brelo" >"$work/second.out" 2>"$work/second.err"
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/second.err")"
grep -qx "Brelo is already running" "$work/second.err" ||
  fail "the second start did not say so: $(cat "$work/second.err")"
kill -0 "$first" 2>/dev/null || fail "the first Brelo ended when the second started"
[ "$(docked_icon_count)" -eq 1 ] || fail "$(docked_icon_count) icons in the tray after a second start"
wait_for 60 window_shown "Settings For Brelo" || fail "the second start did not open the running Brelo's settings"

# A crash: the lock file stays behind, the lock does not.
kill -9 "$first"
wait "$first" 2>/dev/null
first=
wait_for 20 icon_gone || fail "the killed Brelo's icon stayed"
ls "$work/runtime"/brelo-*.lock >/dev/null 2>&1 || fail "no lock file in the runtime folder"
"$brelo" 2>"$work/third.err" &
first=$!
wait_for 30 icon_docked || fail "a start after a crash did not dock: $(cat "$work/third.err")"
[ "$(docked_icon_count)" -eq 1 ] || fail "$(docked_icon_count) icons in the tray after the restart"
kill -TERM "$first"
wait_for 20 process_gone "$first" || fail "Brelo did not end on SIGTERM"
first=
echo "PASS"
