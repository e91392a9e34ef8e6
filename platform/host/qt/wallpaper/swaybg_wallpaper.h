// wlroots Wayland compositors (sway, labwc, river, Hyprland): the wallpaper
// drawn by one swaybg that the program keeps running.
//
// Threading: any thread; changes are serialised inside.
#pragma once

#include <string>

namespace host::qt {

// Starts swaybg showing `path`, and once it runs, stops the one started for
// the previous picture. True when the new one is still running after its
// start-up: swaybg ends at once when it cannot read the picture or reach the
// compositor. The swaybg left running ends when the program ends.
bool SetSwaybgWallpaper(const std::string& path);

}  // namespace host::qt
