// The windows that draw an X11 desktop over the root window.
//
// Threading: any thread; opens an X connection of its own for each call.
#pragma once

#include <string>
#include <vector>

namespace host::qt {

// The WM_CLASS names (instance and class, in that order, for each window) of
// the top-level windows of type _NET_WM_WINDOW_TYPE_DESKTOP on DISPLAY, such as
// "pcmanfm" or "xfdesktop". Empty when there are none or no X display.
std::vector<std::string> DesktopWindowClasses();

}  // namespace host::qt
