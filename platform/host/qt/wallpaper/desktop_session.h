// The running session as the wallpaper chooser sees it.
//
// Threading: any thread; use the result on the thread that made it. Reads
// the environment and the Wayland socket at each call; the bus probes open a
// session bus connection of their own when first asked, the window probe an
// X connection of its own, the layer-shell probe a Wayland connection of its own.
#pragma once

#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

namespace host::qt {

// XDG_CURRENT_DESKTOP, the displays and the Wayland compositor as they are
// now, with probes for bus names, settings schemas, programs in PATH, the
// X11 desktop windows and the compositor's layer-shell.
DesktopSession CurrentDesktopSession();

}  // namespace host::qt
