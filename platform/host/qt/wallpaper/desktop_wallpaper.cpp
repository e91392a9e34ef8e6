#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

namespace host::qt {

// No desktop is asked yet; each desktop's method comes with the rotation work.
bool SetDesktopWallpaper(const std::string&) { return false; }

}  // namespace host::qt
