// Picks how to set the background of the running desktop.
//
// Threading: pure function of its arguments; the probes are called on the
// caller's thread.
#pragma once

#include <functional>
#include <string>

namespace host::qt {

enum class WallpaperMethod {
  None,
  GnomeSettings,     // GSettings org.gnome.desktop.background
  CinnamonSettings,  // GSettings org.cinnamon.desktop.background
  MateSettings,      // GSettings org.mate.background
  Plasma,            // D-Bus org.kde.plasmashell
  Xfconf,            // D-Bus org.xfce.Xfconf
  X11Root,           // the root window pixmap convention
};

// What the chooser may know about the session. The probes are asked lazily,
// only for the desktops XDG_CURRENT_DESKTOP names.
struct DesktopSession {
  std::string currentDesktop;  // XDG_CURRENT_DESKTOP, a colon-separated list
  bool hasX11Desktop = false;  // DISPLAY is set and the session is not Wayland
  std::function<bool(const std::string& busName)> serviceAvailable;
  std::function<bool(const std::string& schemaId)> schemaInstalled;
};

// The first desktop named in XDG_CURRENT_DESKTOP whose service or settings
// schema is present wins; else the X11 root window when there is one; else None.
WallpaperMethod ChooseWallpaperMethod(const DesktopSession& session);

}  // namespace host::qt
