// Any other X11 desktop: the root window's background pixmap, by the
// convention desktop programs read (_XROOTPMAP_ID and ESETROOT_PMAP_ID).
//
// Threading: any thread; opens an X connection of its own for each call.
#pragma once

#include <string>

namespace host::qt {

// Shows the picture at `path` on the root window of DISPLAY, scaled to cover
// each monitor and centred on it (see x11_monitors.h). The bitmap is read in place, never copied whole. The pixmap
// outlives this call (RetainPermanent); the one it replaces is freed when its
// setter left it retained for the next one, as the program does: both properties
// name it, or _XROOTPMAP_ID alone does. False on any error.
bool SetX11RootWallpaper(const std::string& path);

}  // namespace host::qt
