#!/bin/bash
# On a real Xfce desktop (xfdesktop draws the wallpaper from the file), from
# launch to the picture in the middle of the screen: Brelo's first pass with
# a 6000x4000 JPEG (quality 90) against the desktop's own setter,
# xfconf-query, given the same JPEG. Rounds alternate which goes first; each
# starts from a plain grey wallpaper. Prints medians, the ratio (goal at most
# 3 x the desktop's own setter), its range round by round, and Brelo's
# spread (slowest / fastest round).
#   bench/xfce_launch_to_picture.sh path/to/brelo path/to/brelo_centre_watcher [ROUNDS]
# Whole desktops run only with CI=true or BRELO_DESKTOPS=1, as in the tests.
set -u
source "$(dirname "$0")/../tests/desktop/desktop_helpers.sh"
require_desktop Xfce xfce4-panel xfwm4 xfdesktop xfconf-query
enter_session "$@"
brelo=$(realpath "$1")
watcher=$(realpath "$2")
rounds=${3:-5}

SCREEN_WIDTH=1920
SCREEN_HEIGHT=1080
start_xfce
image_properties() { xfconf-query -c xfce4-desktop -l 2>/dev/null | grep 'last-image$'; }
have_image_properties() { image_properties | grep -q .; }
wait_for 60 have_image_properties || fail "xfdesktop made no wallpaper setting"

pictures=$HOME/pictures
mkdir -p "$pictures" "$XDG_CONFIG_HOME/brelo"
# A photograph with a red middle, and the grey each round starts from.
convert -size 6000x4000 plasma:fractal -fill '#d02020' -draw 'rectangle 2700,1700 3300,2300' \
  -quality 90 "$pictures/photo.jpg" || fail "no test photograph"
grey=$HOME/grey.jpg
convert -size 1920x1080 xc:'#808080' "$grey" || fail "no grey picture"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s"\n"Rotate Time"=dword:0000000a\n\n# end\n' \
  "$pictures" >"$XDG_CONFIG_HOME/brelo/registry.txt"

# The desktop's own way: every monitor's setting, as its settings dialog does.
setter=$SESSION_WORK/xfconf-set.sh
cat >"$setter" <<'EOF'
#!/bin/bash
for property in $(xfconf-query -c xfce4-desktop -l | grep 'last-image$'); do
  xfconf-query -c xfce4-desktop -p "$property" -s "$1"
done
EOF
chmod +x "$setter"

# shown_ms COMMAND...: milliseconds from the command's start to the change.
shown_ms() { "$watcher" -- "$@" | awk '$1 == "shown" {print $2}'; }
start_grey() { [ -n "$(shown_ms "$setter" "$grey")" ] || "$setter" "$grey"; }

brelo_ms=()
own_ms=()
for ((round = 0; round < rounds; round++)); do
  for turn in 0 1; do
    start_grey
    if [ $(((round + turn) % 2)) -eq 0 ]; then
      ms=$(QT_QPA_PLATFORM=xcb shown_ms "$brelo")
      [ -n "$ms" ] && brelo_ms+=("$ms") || echo "round $round: Brelo showed no picture"
    else
      ms=$(shown_ms "$setter" "$pictures/photo.jpg")
      [ -n "$ms" ] && own_ms+=("$ms") || echo "round $round: xfconf-query showed no picture"
    fi
  done
  note "round $round: brelo ${brelo_ms[-1]:-?} ms, xfconf-query ${own_ms[-1]:-?} ms"
done

printf '%s\n' "${brelo_ms[@]}" >"$SESSION_WORK/brelo.ms"
printf '%s\n' "${own_ms[@]}" >"$SESSION_WORK/own.ms"
paste "$SESSION_WORK/brelo.ms" "$SESSION_WORK/own.ms" | awk '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  NF == 2 { n++; b[n] = $1; o[n] = $2; r[n] = $1 / $2; bb[n] = $1 }
  END {
    if (n == 0) { print "no complete round"; exit 1 }
    mb = median(b, n); mo = median(o, n); mr = median(r, n)
    lo = hi = r[1]; fast = slow = bb[1]
    for (i = 1; i <= n; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i];
                               if (bb[i] < fast) fast = bb[i]; if (bb[i] > slow) slow = bb[i] }
    printf "Xfce, 1920x1080, 6000x4000 JPEG, launch to picture, medians of %d rounds (ms):\n", n
    printf "  brelo %.0f, xfconf-query %.0f\n", mb, mo
    printf "  goal Brelo / xfconf-query <= 3: %.2f (round by round %.2f-%.2f)\n", mb / mo, lo, hi
    printf "  spread of brelo (slowest / fastest round): %.2f (%.0f-%.0f ms)\n", slow / fast, fast, slow
  }'
