// The panels (docks) of an X11 desktop, from the struts its clients reserve:
// _NET_WM_STRUT_PARTIAL, or the older _NET_WM_STRUT, of the windows in the
// window manager's _NET_CLIENT_LIST.
//
// Threading: any thread; each call uses a connection of its own.
#pragma once

#include <optional>

#include "platform/host/desktop_geometry_host.h"

namespace host::qt {

// The panel with the largest reservation; none without X11, a window
// manager or a panel.
std::optional<PanelPlacement> X11TaskbarPanel();

}  // namespace host::qt
