#!/bin/bash
# Where the runtime folder is read-only, so no lock file can be made there,
# the session bus name decides which Brelo runs: a second start asks the
# running one to show its settings and ends with status 0, and one icon
# stays in the tray.
set -u
# A mount table of its own, where the runtime folder can be made read-only:
# as root, else as the root of a user namespace.
if [ -z "${BRELO_TEST_OWN_MOUNTS:-}" ]; then
  for as_root in "" --map-root-user; do
    # shellcheck disable=SC2086
    unshare $as_root --mount true 2>/dev/null || continue
    BRELO_TEST_OWN_MOUNTS=1 exec unshare $as_root --mount --propagation private -- bash "$0" "$@"
  done
  echo "FAIL: no mount table of its own (unshare --mount) for a read-only runtime folder" >&2
  exit 1
fi
# A private session bus for this test alone, ended with it.
if [ -z "${BRELO_TEST_PRIVATE_BUS:-}" ]; then
  BRELO_TEST_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"

make_work_folder
mount --bind "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR" &&
  mount -o remount,bind,ro "$XDG_RUNTIME_DIR" || fail "cannot make the runtime folder read-only"
touch "$XDG_RUNTIME_DIR/probe" 2>/dev/null && fail "the runtime folder is still writable"
cd "$HOME" || fail "no home"

start_virtual_desktop || fail "no virtual desktop"
second_pid=
cleanup() {
  [ -n "$second_pid" ] && kill -KILL "$second_pid" 2>/dev/null
  umount "$XDG_RUNTIME_DIR"
  work_cleanup
}
trap cleanup EXIT
start_tray

launch_brelo
wait_for 60 icon_docked || fail "the first start's icon did not dock: $(cat "$DESKTOP_LOGS/brelo.log")"

QT_QPA_PLATFORM=xcb "$brelo" 2>"$work/second.err" &
second_pid=$!
wait_for 60 process_gone "$second_pid" ||
  fail "the second start kept running; icons in the tray: $(docked_icon_count)"
wait "$second_pid"
status=$?
second_pid=
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/second.err")"

# The running one was asked to show its settings.
wait_for 60 window_shown "Settings For Brelo" || fail "the running Brelo did not show its settings"
[ "$(docked_icon_count)" -eq 1 ] || fail "$(docked_icon_count) icons in the tray"
process_gone "$brelo_pid" && fail "the first Brelo ended"

end_brelo_with_sigterm
echo "PASS"
