#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"

#include <optional>

#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "platform/host/qt/wallpaper/wallpaper_on_show.h"

namespace host::qt {

bool HandOverUnderFreshName(const std::string& bitmapPath,
                            const std::function<bool(const std::string& name)>& handOver) {
  const std::optional<std::string> copy = MakeWallpaperCopy(bitmapPath);
  if (!copy) return false;
  if (!handOver(*copy)) return false;
  const std::optional<std::string> shownBefore = ReadNameOnShow(bitmapPath);
  // Without the record of what was on show (a first change, an earlier
  // version's folder, a record that could not be written) nothing is known
  // to be done with: the tidying waits for the next change taken.
  if (!RecordNameOnShow(bitmapPath, *copy) || !shownBefore) return true;
  // After the hand-over, so freeing a replaced photo's bitmap does not hold
  // the new picture back.
  RemoveWallpaperCopiesExcept(bitmapPath, {*shownBefore, *copy});
  return true;
}

}  // namespace host::qt
