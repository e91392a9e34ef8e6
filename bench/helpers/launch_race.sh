# The race of the whole-desktop launch benchmarks, sourced after
# tests/desktop/desktop_helpers.sh once the desktop runs: Brelo's first pass
# with a 6000x4000 JPEG (quality 90) against the desktop's own setter given
# the same JPEG, from launch to the middle of the screen showing the picture.
# Rounds alternate which goes first; each starts from a plain grey wallpaper.

# enter_race_session BRELO WATCHER [ROUNDS], the script's arguments: the race
# runs in a session of its own (see enter_session) on a 1920x1080 screen.
# Sets brelo, watcher and rounds (5 unless given).
enter_race_session() {
  enter_session "$@"
  brelo=$(realpath "$1")
  watcher=$(realpath "$2")
  rounds=${3:-5}
  SCREEN_WIDTH=1920
  SCREEN_HEIGHT=1080
}

# make_race_pictures: the photograph (a red middle) in $pictures, the grey in
# $grey, and Brelo's settings pointing at $pictures.
make_race_pictures() {
  pictures=$HOME/pictures
  mkdir -p "$pictures" "$XDG_CONFIG_HOME/brelo"
  convert -size 6000x4000 plasma:fractal -fill '#d02020' -draw 'rectangle 2700,1700 3300,2300' \
    -quality 90 "$pictures/photo.jpg" || fail "no test photograph"
  grey=$HOME/grey.jpg
  convert -size 1920x1080 xc:'#808080' "$grey" || fail "no grey picture"
  printf '[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"Image Directory"="%s"\n"Rotate Time"=dword:0000000a\n\n# end\n' \
    "$pictures" >"$XDG_CONFIG_HOME/brelo/registry.txt"
}

# Run before each of Brelo's rounds, once the grey shows; a desktop's script
# may define it.
before_brelo_round() { :; }

# run_launch_race SETTER SETTER_NAME DESKTOP GOAL: $rounds rounds; prints
# each round, the medians, Brelo / the setter (goal at most GOAL) with its
# range round by round, and Brelo's spread (slowest / fastest round).
run_launch_race() {
  local setter=$1 name=$2 desktop=$3 goal=$4
  shown_ms() { "$watcher" -- "$@" | awk '$1 == "shown" {print $2}'; }
  start_grey() { [ -n "$(shown_ms "$setter" "$grey")" ] || "$setter" "$grey"; }
  local brelo_ms=() own_ms=() round turn ms
  for ((round = 0; round < rounds; round++)); do
    for turn in 0 1; do
      start_grey
      if [ $(((round + turn) % 2)) -eq 0 ]; then
        before_brelo_round
        ms=$(QT_QPA_PLATFORM=xcb shown_ms "$brelo")
        [ -n "$ms" ] && brelo_ms+=("$ms") || echo "round $round: Brelo showed no picture"
      else
        ms=$(shown_ms "$setter" "$pictures/photo.jpg")
        [ -n "$ms" ] && own_ms+=("$ms") || echo "round $round: $name showed no picture"
      fi
    done
    note "round $round: brelo ${brelo_ms[-1]:-?} ms, $name ${own_ms[-1]:-?} ms"
  done
  printf '%s\n' "${brelo_ms[@]}" >"$SESSION_WORK/brelo.ms"
  printf '%s\n' "${own_ms[@]}" >"$SESSION_WORK/own.ms"
  paste "$SESSION_WORK/brelo.ms" "$SESSION_WORK/own.ms" |
    awk -v name="$name" -v desktop="$desktop" -v goal="$goal" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    NF == 2 { n++; b[n] = $1; o[n] = $2; r[n] = $1 / $2; bb[n] = $1 }
    END {
      if (n == 0) { print "no complete round"; exit 1 }
      mb = median(b, n); mo = median(o, n)
      lo = hi = r[1]; fast = slow = bb[1]
      for (i = 1; i <= n; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i];
                                 if (bb[i] < fast) fast = bb[i]; if (bb[i] > slow) slow = bb[i] }
      printf "%s, 1920x1080, 6000x4000 JPEG, launch to picture, medians of %d rounds (ms):\n", desktop, n
      printf "  brelo %.0f, %s %.0f\n", mb, name, mo
      printf "  goal Brelo / %s <= %s: %.2f (round by round %.2f-%.2f)\n", name, goal, mb / mo, lo, hi
      printf "  spread of brelo (slowest / fastest round): %.2f (%.0f-%.0f ms)\n", slow / fast, fast, slow
    }'
}
