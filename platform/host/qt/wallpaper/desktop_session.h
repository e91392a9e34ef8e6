// The running session as the wallpaper chooser sees it.
//
// Threading: any thread. Reads the environment at each call; the bus probe
// opens a session bus connection of its own when first asked.
#pragma once

#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

namespace host::qt {

// XDG_CURRENT_DESKTOP, DISPLAY and the Wayland markers as they are now, with
// probes for bus services and installed settings schemas.
DesktopSession CurrentDesktopSession();

}  // namespace host::qt
