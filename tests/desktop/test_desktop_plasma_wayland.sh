#!/bin/bash
# Brelo on KDE Plasma 6 in a Wayland session: kwin_wayland drawing in
# software, kded6 with its StatusNotifierWatcher, and plasmashell drawing the
# desktop and its panel; Brelo runs as a native Wayland client. Its item
# registers and its icon shows in the panel, its exported menu has Brelo's
# three entries, Settings... chosen there opens the settings dialog, OK in it
# puts the picture on the screen (read from KWin's output) and in Plasma's
# record of the wallpaper, and Quit ends Brelo with status 0, leaving
# nothing of it running. X's keyboard does not reach Wayland windows: the
# dialog's OK is pressed through accessibility, as assistive technology
# presses it.
set -u
source "$(dirname "$0")/desktop_helpers.sh"
enter_plasma_wayland_session "$@"
brelo=$(realpath "$1")

start_plasma_wayland
# The default panel runs along the bottom edge, floating a little above it.
panel_area="${SCREEN_WIDTH}x96+0+$((SCREEN_HEIGHT - 96))"
wait_until_still "$panel_area" "$DESKTOP_LOGS/panel-before.png" || fail "the panel did not settle"
note "the desktop is ready"

make_pictures
# An hour between passes: only Brelo's start and OK change the picture here.
write_settings "$PICTURES" 0000003c
launch_brelo
wait_for 60 item_registered || fail "Brelo's item did not register with kded6's watcher"
locate_icon_in "$panel_area" "$DESKTOP_LOGS/panel-before.png" || fail "Brelo's icon is not in the panel"
note "icon at $ICON_X,$ICON_Y"
expect_exported_menu
wait_for 60 screen_shows red || fail "Brelo's start did not show its picture; middle pixel: $(pixel 512 384)"

# Another picture meanwhile, so that OK is seen to bring Brelo's back.
convert -size 64x48 xc:blue "$HOME/blue.png"
plasma_script "var all = desktops();
for (var i = 0; i < all.length; ++i) {
  all[i].currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];
  all[i].writeConfig('Image', 'file://$HOME/blue.png');
}" >/dev/null || fail "plasmashell did not take another picture"
wait_for 60 screen_shows blue || fail "the other picture did not show; middle pixel: $(pixel 512 384)"

settings_ok_by_exported_menu
wait_for 60 screen_shows red || fail "OK did not put the picture on the screen; middle pixel: $(pixel 512 384)"
screenshot "$DESKTOP_LOGS/plasma-wayland-wallpaper.png"
record=$(plasma_wallpaper_record) || fail "plasmashell did not answer for its wallpaper record"
if [ "$(dirname "$record")" != "$XDG_DATA_HOME/brelo/drive_c/windows" ] || [ ! -f "$record" ]; then
  fail "Plasma's record names '$record', not a bitmap of Brelo's"
fi
note "OK showed the picture; Plasma's record names $(basename "$record")"

quit_by_exported_menu
[ -z "$(own_pids brelo)" ] || fail "Brelo left processes running: $(own_pids brelo | tr '\n' ' ')"
note "PASS"
