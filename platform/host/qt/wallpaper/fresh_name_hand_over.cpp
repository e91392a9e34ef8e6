#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "platform/host/qt/wallpaper/wallpaper_on_show.h"

namespace host::qt {
namespace {

// The record's lines: the changing display's own, and every other display's.
struct SplitRecord {
  DisplayNames own;
  std::vector<DisplayNames> others;
};

// An earlier version's line was written for the one display it knew: it
// becomes the line of the first display that changes, unless that display
// has a line of its own.
SplitRecord SplitByDisplay(const std::vector<DisplayNames>& record, const std::string& display) {
  SplitRecord split{{{}, {}, display, {}}, {}};
  const auto own = std::ranges::find(record, display, &DisplayNames::display);
  const auto earlier = std::ranges::find(record, std::string{}, &DisplayNames::display);
  if (own != record.end()) {
    split.own = *own;
  } else if (earlier != record.end()) {
    split.own.onShow = earlier->onShow;
  }
  for (const DisplayNames& line : record) {
    if (line.display != display && !line.display.empty()) split.others.push_back(line);
  }
  return split;
}

bool Record(const std::string& bitmapPath, const SplitRecord& split) {
  std::vector<DisplayNames> lines{split.own};
  lines.insert(lines.end(), split.others.begin(), split.others.end());
  return RecordNamesOnShow(bitmapPath, lines);
}

void AddNamesOf(const DisplayNames& display, std::vector<std::string>& names) {
  names.push_back(display.onShow);
  names.push_back(display.before);
  names.insert(names.end(), display.handedSince.begin(), display.handedSince.end());
}

// Every name some display may show: the ones the tidying keeps.
std::vector<std::string> NamesIn(const SplitRecord& split) {
  std::vector<std::string> names;
  AddNamesOf(split.own, names);
  for (const DisplayNames& other : split.others) AddNamesOf(other, names);
  return names;
}

}  // namespace

bool HandOverUnderFreshName(const std::string& bitmapPath, const std::string& display,
                            const std::function<bool(const std::string& name)>& handOver) {
  const std::optional<std::string> copy = MakeWallpaperCopy(bitmapPath);
  if (!copy) return false;
  SplitRecord record = SplitByDisplay(ReadNamesOnShow(bitmapPath), display);
  // Recorded before the desktop hears of it: a refused change it took on some
  // monitors, or a run killed during the hand-over, leaves a name this display
  // may show, which other displays' changes then keep.
  const std::string name = std::filesystem::path(*copy).filename();
  record.own.handedSince.push_back(name);
  // A record that cannot be written leaves the name unknown to the other
  // displays; the change still goes on, as it would on one display.
  Record(bitmapPath, record);
  if (!handOver(*copy)) return false;
  // Without the record of what this display showed (its first change, an
  // earlier version's folder, a record that could not be written) nothing is
  // known to be done with: the tidying waits for its next change taken.
  const bool shownBeforeKnown = !record.own.onShow.empty();
  record.own = {name, record.own.onShow, display, {}};
  if (!Record(bitmapPath, record) || !shownBeforeKnown) return true;
  // After the hand-over, so freeing a replaced photo's bitmap does not hold
  // the new picture back.
  RemoveWallpaperCopiesExcept(bitmapPath, NamesIn(record));
  return true;
}

}  // namespace host::qt
