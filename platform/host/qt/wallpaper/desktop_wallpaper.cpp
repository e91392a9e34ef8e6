#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/program_identity.h"
#include "platform/host/qt/wallpaper/desktop_session.h"
#include "platform/host/qt/wallpaper/setters/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/pcmanfm_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/plasma_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/swaybg_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/xfconf_wallpaper.h"
#include "platform/host/qt/wallpaper/wallpaper_chooser.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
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

std::vector<std::ifstream> HoldOpen(const std::vector<std::string>& paths) {
  std::vector<std::ifstream> files;
  for (const std::string& path : paths) files.emplace_back(path, std::ios::binary);
  return files;
}

}  // namespace

bool SetDesktopWallpaper(const std::string& hostPath) {
  // One change at a time: two at once would each remove the other's new name.
  static std::mutex changing;
  const std::lock_guard lock(changing);
  const WallpaperChoice choice = ChooseWallpaper(CurrentDesktopSession());
  if (choice.method == WallpaperMethod::None) {
    SayOnceWhatIsMissing(choice);
    return false;
  }
  // The root window keeps pixels, not a name: the bitmap itself serves.
  if (choice.method == WallpaperMethod::X11Root) return SetX11RootWallpaper(hostPath);

  // The names about to go stay open until the desktop has the new one:
  // freeing a replaced photo's bitmap takes tens of milliseconds, which then
  // come after the hand-over.
  const std::vector<std::ifstream> held = HoldOpen(WallpaperCopyNamesInFolder(hostPath));
  RemoveAllButNewestWallpaperCopy(hostPath);
  const std::optional<std::string> copy = MakeWallpaperCopy(hostPath);
  if (!copy) return false;
  if (!HandToDesktop(choice.method, *copy)) {
    RemoveWallpaperCopy(*copy);
    return false;
  }
  return true;
}

}  // namespace host::qt
