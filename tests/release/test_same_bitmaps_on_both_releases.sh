#!/bin/bash
# The same JPEG pictures give the same bitmaps, byte for byte, from this
# build and from the build in the Debian 13 root (scripts/debian13.sh), with
# the other generation of the image library; and both refuse the same ones.
# Skipped where that build is not there, and inside the root itself.
set -u
tool=$(realpath "$1")
sources=$(cd "$(dirname "$0")/../.." && pwd)
other_tool=build-debian13/build/tests/brelo_release_pictures
if [ -e /.brelo-root-ready ]; then
  echo "SKIPPED: runs from the release outside the Debian 13 root"
  exit 77
fi
if [ ! -x "$sources/$other_tool" ]; then
  echo "SKIPPED: no build in the Debian 13 root (scripts/debian13.sh test makes one)"
  exit 77
fi
# Under the sources, which the root sees as /brelo.
exchange=$(mktemp -d "$sources/build-exchange.XXXXXX") || exit 1
trap 'rm -rf "$exchange"' EXIT
inside=/brelo/${exchange#"$sources"/}

"$tool" write "$exchange/pictures" || { echo "FAIL: cannot write the pictures"; exit 1; }
"$tool" convert "$exchange/pictures" "$exchange/here" >"$exchange/here.txt" ||
  { echo "FAIL: the conversion here failed"; exit 1; }
"$sources/scripts/debian13.sh" run "$other_tool" convert "$inside/pictures" "$inside/debian13" \
  >"$exchange/debian13.txt" || { echo "FAIL: the conversion in the Debian 13 root failed"; exit 1; }

echo "here ($(convert -version | head -n 1 | cut -d' ' -f2-3)):"
cat "$exchange/here.txt"
status=0
if ! diff "$exchange/here.txt" "$exchange/debian13.txt"; then
  echo "FAIL: the two builds refuse different pictures"
  status=1
fi
grep -c converted "$exchange/here.txt" | grep -qv '^0$' || { echo "FAIL: nothing converted"; status=1; }
for bitmap in "$exchange"/here/*.bmp; do
  name=$(basename "$bitmap")
  if ! cmp "$bitmap" "$exchange/debian13/$name"; then
    echo "FAIL: $name differs between the releases"
    status=1
  fi
done
[ $status -eq 0 ] && echo "PASS: $(ls "$exchange"/here/*.bmp | wc -l) bitmaps the same on both releases"
exit $status
