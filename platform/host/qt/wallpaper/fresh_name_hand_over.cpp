#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"

#include <fstream>
#include <optional>
#include <vector>

#include "platform/host/qt/wallpaper/wallpaper_copy.h"

namespace host::qt {
namespace {

std::vector<std::ifstream> HoldOpen(const std::vector<std::string>& paths) {
  std::vector<std::ifstream> files;
  for (const std::string& path : paths) files.emplace_back(path, std::ios::binary);
  return files;
}

}  // namespace

bool HandOverUnderFreshName(const std::string& bitmapPath,
                            const std::function<bool(const std::string& name)>& handOver) {
  // The names about to go stay open until the desktop has the new one:
  // freeing a replaced photo's bitmap takes tens of milliseconds, which then
  // come after the hand-over.
  const std::vector<std::ifstream> held = HoldOpen(WallpaperCopyNamesInFolder(bitmapPath));
  RemoveAllButNewestWallpaperCopy(bitmapPath);
  const std::optional<std::string> copy = MakeWallpaperCopy(bitmapPath);
  if (!copy) return false;
  if (!handOver(*copy)) {
    RemoveWallpaperCopy(*copy);
    return false;
  }
  return true;
}

}  // namespace host::qt
