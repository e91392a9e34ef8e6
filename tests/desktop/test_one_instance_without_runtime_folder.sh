#!/bin/bash
# Where the runtime folder is read-only, so no lock file can be made there,
# the session bus name decides which Brelo runs: a second start asks the
# running one to show its settings and ends with status 0, and one icon
# stays in the tray.
set -u
# A mount table of its own, where the runtime folder can be made read-only
# (as root, or as the root of a user namespace otherwise).
if [ -z "${BRELO_TEST_OWN_MOUNTS:-}" ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(--map-root-user)
  BRELO_TEST_OWN_MOUNTS=1 exec unshare "${as_root[@]}" --mount --propagation private -- bash "$0" "$@"
fi
source "$(dirname "$0")/private_session_bus.sh"
brelo=$(realpath "$1")
here=$(dirname "$0")
source "$here/virtual_desktop.sh"
source "$here/tray_helpers.sh"

make_work_folder
mount --bind "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR" &&
  mount -o remount,bind,ro "$XDG_RUNTIME_DIR" || fail "cannot make the runtime folder read-only"
touch "$XDG_RUNTIME_DIR/probe" 2>/dev/null && fail "the runtime folder is still writable"
cd "$HOME" || fail "no home"

vd_start || fail "no virtual desktop"
cleanup() {
  umount "$XDG_RUNTIME_DIR"
  [ -n "${second_pid:-}" ] && kill -KILL "$second_pid" 2>/dev/null
  work_cleanup
}
trap cleanup EXIT
vd_start_tray

"$brelo" 2>"$work/first.err" &
brelo_pid=$!
wait_for 60 icon_docked || fail "the first start's icon did not dock: $(cat "$work/first.err")"

"$brelo" 2>"$work/second.err" &
second_pid=$!
wait_for 60 process_gone "$second_pid" ||
  fail "the second start kept running; icons in the tray: $(docked_icons)"
wait "$second_pid"
status=$?
second_pid=
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/second.err")"

# The running one was asked to show its settings.
wait_for 60 window_shown "Settings For Brelo" || fail "the running Brelo did not show its settings"
[ "$(docked_icons)" -eq 1 ] || fail "$(docked_icons) icons in the tray"
kill -0 "$brelo_pid" 2>/dev/null || fail "the first Brelo ended"

end_brelo_with_sigterm
echo "PASS"
