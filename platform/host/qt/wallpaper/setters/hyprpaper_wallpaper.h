// Hyprland's own wallpaper program, hyprpaper, asked through
// `hyprctl hyprpaper`: load the picture, show it on every monitor, and let
// go of the pictures no monitor shows.
//
// Threading: any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host::qt {

// The argument vectors of hyprctl for `path`, in order; null unless it is a
// plain absolute path (hyprpaper reads the rest of its request line, split
// at commas).
std::optional<std::vector<std::vector<std::string>>> HyprpaperRequests(const std::string& path);

// True when hyprctl ran every request and hyprpaper answered "ok" to each.
bool SetHyprpaperWallpaper(const std::string& path);

}  // namespace host::qt
