// The monitors that show parts of an X11 root window: RandR's monitors, or
// where RandR knows fewer than two, Xinerama's screens.
//
// Threading: any thread, on a connection that thread uses.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

#include <QRect>

namespace host::qt {

// Each monitor's area of the root window of `screen`, cut to the root window.
// With fewer than two monitors known, the whole root window alone: a single
// monitor shows the root window as it always has, whatever its geometry.
std::vector<QRect> X11MonitorAreas(xcb_connection_t* connection, const xcb_screen_t* screen);

// The names of RandR's active monitors on the display in DISPLAY (their
// outputs' names, such as "HDMI-1"); none without a display or RandR 1.5.
std::vector<std::string> X11MonitorNames();

}  // namespace host::qt
