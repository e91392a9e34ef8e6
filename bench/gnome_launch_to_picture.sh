#!/bin/bash
# On a real GNOME Shell (X11 session, software rendering; the shell draws the
# wallpaper from the file), from launch to the picture in the middle of the
# screen: Brelo against the desktop's own setter, the two settings its
# Settings app writes, given by gsettings (see helpers/launch_race.sh). Goal:
# at most 1.5 x the desktop's own setter.
#   bench/gnome_launch_to_picture.sh path/to/brelo path/to/brelo_centre_watcher [ROUNDS]
# Whole desktops run only with CI=true or BRELO_DESKTOPS=1, as in the tests.
set -u
source "$(dirname "$0")/../tests/desktop/desktop_helpers.sh"
source "$(dirname "$0")/helpers/launch_race.sh"
# Brelo lives in the top bar only through this extension.
extension=ubuntu-appindicators@ubuntu.com
require_desktop "GNOME Shell" gnome-shell gsettings dconf "/usr/share/gnome-shell/extensions/$extension"
enter_race_session "$@"
start_gnome_shell_x11 "$extension"
make_race_pictures

# The shell keeps a picture it has read by its name: each change gets a name
# of its own (a hard link), as Brelo's changes do.
setter=$SESSION_WORK/gsettings-set.sh
cat >"$setter" <<'EOF'
#!/bin/bash
picture="${1%.*}-$(date +%s%N).${1##*.}"
ln "$1" "$picture"
gsettings set org.gnome.desktop.background picture-uri "file://$picture"
gsettings set org.gnome.desktop.background picture-uri-dark "file://$picture"
EOF
chmod +x "$setter"
# The same for Brelo: its two names would otherwise be read from the shell's
# memory from the third round on (its pixels the same in every round), not from the file.
before_brelo_round() { rm -f "$XDG_DATA_HOME"/brelo/drive_c/windows/zidovarer-[ab].bmp; }
run_launch_race "$setter" gsettings GNOME 1.5
