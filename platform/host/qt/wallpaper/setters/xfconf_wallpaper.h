// Xfce: the wallpaper through the Xfconf settings service.
//
// Threading: any thread; uses a session bus connection of its own.
#pragma once

#include <string>

namespace host::qt {

// Sets every "…last-image" property under /backdrop of the channel
// xfce4-desktop, and the one of each X11 monitor and workspace xfwm4 keeps,
// made where missing, to `path`. True when there was at least one and every
// one was set.
bool SetXfconfWallpaper(const std::string& path);

}  // namespace host::qt
