#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

#include <mutex>
#include <optional>

#include "platform/host/qt/wallpaper/desktop_session.h"
#include "platform/host/qt/wallpaper/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/plasma_wallpaper.h"
#include "platform/host/qt/wallpaper/wallpaper_chooser.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "platform/host/qt/wallpaper/x11_root_wallpaper.h"
#include "platform/host/qt/wallpaper/xfconf_wallpaper.h"

namespace host::qt {
namespace {

bool HandToDesktop(WallpaperMethod method, const std::string& path) {
  switch (method) {
    case WallpaperMethod::GnomeSettings:
      return SetGSettingsWallpaper(kGnomeBackgroundKeys, path);
    case WallpaperMethod::CinnamonSettings:
      return SetGSettingsWallpaper(kCinnamonBackgroundKeys, path);
    case WallpaperMethod::MateSettings:
      return SetGSettingsWallpaper(kMateBackgroundKeys, path);
    case WallpaperMethod::Plasma:
      return SetPlasmaWallpaper(path);
    case WallpaperMethod::Xfconf:
      return SetXfconfWallpaper(path);
    case WallpaperMethod::X11Root:
      return SetX11RootWallpaper(path);
    case WallpaperMethod::None:
      break;
  }
  return false;
}

}  // namespace

bool SetDesktopWallpaper(const std::string& hostPath) {
  // One change at a time: two at once could pick the same copy name.
  static std::mutex changing;
  const std::lock_guard lock(changing);
  const WallpaperMethod method = ChooseWallpaperMethod(CurrentDesktopSession());
  if (method == WallpaperMethod::None) return false;
  // The root window keeps pixels, not a name: the bitmap itself serves.
  if (method == WallpaperMethod::X11Root) return SetX11RootWallpaper(hostPath);

  const std::optional<std::string> copy = MakeWallpaperCopy(hostPath);
  if (!copy) return false;
  if (!HandToDesktop(method, *copy)) {
    MarkWallpaperCopyUnused(*copy);
    return false;
  }
  MarkWallpaperCopyShown(hostPath, *copy);
  return true;
}

}  // namespace host::qt
