// Picks how to set the background of the running desktop.
//
// Threading: pure function of its arguments; the probes are called on the
// caller's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host::qt {

enum class WallpaperMethod {
  None,
  GnomeSettings,     // GSettings org.gnome.desktop.background
  CinnamonSettings,  // GSettings org.cinnamon.desktop.background
  MateSettings,      // GSettings org.mate.background
  Plasma,            // D-Bus org.kde.plasmashell
  Xfconf,            // D-Bus org.xfce.Xfconf, read by xfdesktop
  Pcmanfm,           // pcmanfm --set-wallpaper (LXDE)
  PcmanfmQt,         // pcmanfm-qt --set-wallpaper (LXQt)
  Swaybg,            // one swaybg on a Wayland compositor offering layer-shell
  X11Root,           // the root window pixmap convention
};

// What the chooser may know about the session. Probes the chooser does not
// need are never called; a missing probe answers "no".
struct DesktopSession {
  std::string currentDesktop;      // XDG_CURRENT_DESKTOP, a colon-separated list
  bool hasX11Desktop = false;      // an X display that is the one a person sees
  bool hasWaylandDisplay = false;  // WAYLAND_DISPLAY names a compositor that answers
  std::string waylandCompositor;   // that compositor's program name, such as "sway"
  std::function<bool(const std::string& busName)> serviceRunning;    // has an owner now
  std::function<bool(const std::string& busName)> serviceAvailable;  // or can be started
  std::function<bool(const std::string& schemaId)> schemaInstalled;
  std::function<bool(const std::string& program)> programInstalled;  // found in PATH
  // WM_CLASS names of the X11 windows that draw the desktop over the root.
  std::function<std::vector<std::string>()> desktopWindowClasses;
  // Whether that compositor offers the layer-shell protocol swaybg draws on;
  // asked at most once, and only when no desktop is known.
  std::function<bool()> offersLayerShell;
};

struct WallpaperChoice {
  WallpaperMethod method = WallpaperMethod::None;
  // With None: the desktop that was found and what it lacks, for the user
  // ("sway", "swaybg is not installed"). Both empty when nothing was found.
  std::string desktop;
  std::string lacking;
};

// The desktop that is running decides: a wlroots compositor behind
// WAYLAND_DISPLAY, the program drawing the X11 desktop window, the shell that
// owns its bus name. When several run, the one XDG_CURRENT_DESKTOP names wins.
// With none running, the first desktop XDG_CURRENT_DESKTOP names whose
// settings schema or service is there; else the X11 root window; else swaybg
// where the Wayland compositor offers layer-shell; else None.
WallpaperChoice ChooseWallpaper(const DesktopSession& session);

// The line the program prints when a desktop was found that it cannot set; empty
// when there is nothing to say.
std::string DescribeMissingSetter(const WallpaperChoice& choice);

}  // namespace host::qt
