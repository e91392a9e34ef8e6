// KDE Plasma 5 and 6: the wallpaper through the Plasma shell's script service.
//
// Threading: any thread; uses a session bus connection of its own.
#pragma once

#include <string>

namespace host::qt {

// Asks org.kde.plasmashell to show the image at `path` on every desktop.
// True when the shell ran the script without an error.
bool SetPlasmaWallpaper(const std::string& path);

}  // namespace host::qt
