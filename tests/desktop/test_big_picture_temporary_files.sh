#!/bin/bash
# Big pictures and the image library's temporary files, on a plain X11
# desktop. A 128-megapixel progressive JPEG spills its pixel cache (about
# 1 GB) to disk while it converts: the spill lives in Brelo's own folder below
# the user's cache, and a logout, a closed terminal or Ctrl+C (SIGTERM, SIGHUP,
# SIGINT) in the middle of it ends Brelo with status 0 and no magick-* file
# anywhere. SIGPIPE does not end Brelo at all. A 48-megapixel phone photo,
# which spills too, still shows, and once it shows nothing of its conversion
# is left.
#
# TMPDIR points into the work folder: where the library would spill by
# default, so a spill that went there is found too.
set -u
brelo=$(realpath "$1")
source "$(dirname "$0")/desktop_helpers.sh"
make_work_folder
start_root_window_desktop
export TMPDIR=$work/tmp
own_root=$HOME/.cache/brelo/tmp
mkdir -p "$TMPDIR" "$work/big" "$work/phone"

# make_jpeg FILE WIDTH HEIGHT GREY: a progressive JPEG of one grey level,
# encoded from a stream, so making it costs no pixel cache of its own.
make_jpeg() {
  { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/zero | tr '\0' "\\$4"; } |
    cjpeg -progressive -quality 80 >"$1" || fail "cannot make $1"
}
make_jpeg "$work/big/huge.jpg" 16000 8000 200      # 128 MP, octal 200 = 128
make_jpeg "$work/phone/phone.jpg" 8000 6000 377    # 48 MP, white

# The library's files anywhere in the work folder (home, caches, TMPDIR).
magick_files() { find "$work" -name 'magick-*' 2>/dev/null; }
# A spill of the running Brelo in its own folder: its size, once there.
spill_in_own_folder() {
  local file
  for file in "$own_root"/*/magick-*; do
    [ -f "$file" ] && spill_size=$(stat -c %s "$file") && return 0
  done
  return 1
}

# expect_clean_end WHAT: Brelo ended with status 0 and left no file behind.
expect_clean_end() {
  wait_for 60 process_gone "$brelo_pid" || fail "Brelo did not end after $1"
  wait "$brelo_pid"
  local status=$?
  brelo_pid=
  [ "$status" -eq 0 ] || fail "exit status $status after $1"
  local left
  left=$(magick_files)
  [ -z "$left" ] || fail "left behind after $1: $left"
  left=$(find "$own_root" -mindepth 1 -not -name .lock 2>/dev/null)
  [ -z "$left" ] || fail "Brelo's temporary folder still holds after $1: $left"
}

for signal in TERM HUP INT PIPE; do
  start_brelo "$work/big"
  wait_for 120 spill_in_own_folder ||
    fail "no spill in Brelo's folder: $(magick_files) $(cat "$work/brelo.err")"
  [ -z "$(find "$TMPDIR" -name 'magick-*')" ] || fail "a spill went to TMPDIR"
  kill -"$signal" "$brelo_pid"
  # SIGPIPE must not end Brelo: had it, SIGTERM would not be what ends it.
  [ "$signal" = PIPE ] && kill -TERM "$brelo_pid"
  expect_clean_end "SIG$signal during a 128 MP conversion"
  echo "SIG$signal during the conversion ($spill_size bytes spilled into Brelo's folder): status 0, nothing left"
done

before=$(root_pixmap)
start_brelo "$work/phone"
wait_for 180 root_pixmap_is_not "$before" || fail "the 48 MP photo did not show: $(cat "$work/brelo.err")"
left=$(magick_files)
[ -z "$left" ] || fail "the shown photo's conversion left: $left"
colour=$(import -window root -crop 1x1+512+384 -depth 8 txt:- 2>/dev/null | awk '/^0,0:/ {print $2}')
[ "$colour" = "(255,255,255)" ] || fail "the root window shows $colour, not the white photo"
end_brelo_with_sigterm
left=$(magick_files)
[ -z "$left" ] || fail "left behind after SIGTERM: $left"
echo "48 MP photo shown, no spill left"
echo "PASS"
