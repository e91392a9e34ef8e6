#!/bin/bash
# On a real Xfce desktop (xfdesktop draws the wallpaper from the file), from
# launch to the picture in the middle of the screen: Brelo against the
# desktop's own setter, xfconf-query (see helpers/launch_race.sh). Goal: at
# most 3 x the desktop's own setter.
#   bench/xfce_launch_to_picture.sh path/to/brelo path/to/brelo_centre_watcher [ROUNDS]
# Whole desktops run only with CI=true or BRELO_DESKTOPS=1, as in the tests.
set -u
source "$(dirname "$0")/../tests/desktop/desktop_helpers.sh"
source "$(dirname "$0")/helpers/launch_race.sh"
require_desktop Xfce xfce4-panel xfwm4 xfdesktop xfconf-query
enter_race_session "$@"
start_xfce
image_properties() { xfconf-query -c xfce4-desktop -l 2>/dev/null | grep 'last-image$'; }
have_image_properties() { image_properties | grep -q .; }
wait_for 60 have_image_properties || fail "xfdesktop made no wallpaper setting"
make_race_pictures

# The desktop's own way: every monitor's setting, as its settings dialog does.
setter=$SESSION_WORK/xfconf-set.sh
cat >"$setter" <<'EOF'
#!/bin/bash
for property in $(xfconf-query -c xfce4-desktop -l | grep 'last-image$'); do
  xfconf-query -c xfce4-desktop -p "$property" -s "$1"
done
EOF
chmod +x "$setter"
run_launch_race "$setter" xfconf-query Xfce 3
