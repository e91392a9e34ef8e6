// wlroots Wayland compositors (sway, labwc, river, Hyprland): the wallpaper
// drawn by the compositor's own wallpaper program or by a swaybg of the program's.
//
// Threading: any thread; changes are serialised inside.
#pragma once

#include <string>

namespace host::qt {

// Under sway (its IPC socket in SWAYSOCK), sway is told to show `path` and
// replaces its own background; under Hyprland with hyprpaper running,
// hyprpaper is. Elsewhere, or when they cannot take it, the program
// starts a swaybg showing `path` in a session of its own, and once it runs,
// ends the session's earlier swaybg (the previous picture's, an earlier
// The program's, the autostart's). True when the picture is handed over: swaybg
// ends at once when it cannot read the picture or reach the compositor. The
// swaybg runs on after the program ends, so the picture stays; the next change,
// by this copy or the next, replaces it.
bool SetSwaybgWallpaper(const std::string& path);

}  // namespace host::qt
