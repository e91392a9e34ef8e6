// Sets the desktop background on the running Linux desktop.
//
// Threading: called on the rotation worker; safe to call from any thread.
#pragma once

#include <string>

namespace host::qt {

// Makes the bitmap at `hostPath` the background of the current session's
// desktop, chosen by what runs there, with XDG_CURRENT_DESKTOP as a hint.
// True only when the desktop took the picture.
bool SetDesktopWallpaper(const std::string& hostPath);

}  // namespace host::qt
