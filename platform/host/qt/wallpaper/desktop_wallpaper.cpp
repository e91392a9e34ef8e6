#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/host/program_identity.h"
#include "platform/host/qt/single_instance/instance_key.h"
#include "platform/host/qt/wallpaper/desktop_session.h"
#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"
#include "platform/host/qt/wallpaper/setters/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/pcmanfm_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/plasma_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/swaybg_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/xfconf_wallpaper.h"
#include "platform/host/qt/wallpaper/wallpaper_chooser.h"
#include "platform/host/qt/wallpaper/x11_root/x11_root_wallpaper.h"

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
    case WallpaperMethod::Pcmanfm:
      return SetPcmanfmWallpaper("pcmanfm", path);
    case WallpaperMethod::PcmanfmQt:
      return SetPcmanfmWallpaper("pcmanfm-qt", path);
    case WallpaperMethod::Swaybg:
      return SetSwaybgWallpaper(path);
    case WallpaperMethod::X11Root:
      return SetX11RootWallpaper(path);
    case WallpaperMethod::None:
      break;
  }
  return false;
}

// Every try fails the same way until the desktop changes: say it once, not
// once per try.
void SayOnceWhatIsMissing(const WallpaperChoice& choice) {
  static std::once_flag said;
  const std::string line = DescribeMissingSetter(choice);
  if (line.empty()) return;
  std::call_once(said,
                 [&] { std::fprintf(stderr, "%s: %s\n", Identity().fileName, line.c_str()); });
}

}  // namespace

bool SetDesktopWallpaper(const std::string& hostPath) {
  // One change at a time in this process: two at once would each remove the
  // other's new name. Other displays' Brelos wait on the worker's change lock.
  static std::mutex changing;
  const std::lock_guard lock(changing);
  const WallpaperChoice choice = ChooseWallpaper(CurrentDesktopSession());
  if (choice.method == WallpaperMethod::None) {
    SayOnceWhatIsMissing(choice);
    return false;
  }
  // The root window keeps pixels, not a name: the bitmap itself serves.
  if (choice.method == WallpaperMethod::X11Root) return SetX11RootWallpaper(hostPath);

  // Keyed as the running program is: one per user and display.
  return HandOverUnderFreshName(hostPath, DisplayOfThisSession(), [&choice](const std::string& name) {
    return HandToDesktop(choice.method, name);
  });
}

}  // namespace host::qt
