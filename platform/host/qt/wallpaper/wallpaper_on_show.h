// Which of the bitmap's names each display's desktop may show: the one the
// last change it took was handed, the one before it, and those handed out
// since in changes not known to be taken. The stamps cannot tell it: a refused
// name, or one a run killed at the hand-over left, is newer, and the Brelos on
// the user's other displays make names in the same folder.
//
// Recorded beside the bitmap as "<stem>.on-show" (for "zidovarer.bmp",
// "zidovarer.on-show"), one line a display, its fields split by tabs: the name
// on show, the one before it, the display, then the names handed out since.
// Names are without their folder; the first two may be empty. A line of one
// name alone was written by an earlier version, which knew one display.
// Written whole (a temporary file, flushed, renamed), so a kill mid-write
// leaves the record before it.
//
// Threading: the rotation worker; one change at a time across the user's
// Brelos (the caller holds their common change lock).
#pragma once

#include <string>
#include <vector>

namespace host::qt {

struct DisplayNames {
  std::string onShow;   // empty until a change of the display was taken
  std::string before;   // empty when not known
  std::string display;  // empty on an earlier version's line
  std::vector<std::string> handedSince;
  bool operator==(const DisplayNames&) const = default;
};

// Every display's line of the record; empty when none was recorded yet (the
// first change, or a run of an earlier version) or the record cannot be read.
// Lines that do not hold names (a path, say) are left out.
std::vector<DisplayNames> ReadNamesOnShow(const std::string& bitmapPath);

// Writes `displays` as the whole record. False when it could not be written.
bool RecordNamesOnShow(const std::string& bitmapPath, const std::vector<DisplayNames>& displays);

}  // namespace host::qt
