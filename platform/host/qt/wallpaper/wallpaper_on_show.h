// Which of the bitmap's names the desktop shows: the one the last change it
// took was handed. The stamps cannot tell it: a refused name, or one a run
// killed at the hand-over left, is newer.
//
// Recorded beside the bitmap as "<stem>.on-show" (for "zidovarer.bmp",
// "zidovarer.on-show"): one line, the name without its folder. Written whole
// (a temporary file, flushed, renamed), so a kill mid-write leaves the record
// before it.
//
// Threading: the rotation worker; one change at a time.
#pragma once

#include <optional>
#include <string>

namespace host::qt {

// The recorded name on show, with the bitmap's folder; nothing when none was
// recorded yet (the first change, or a run of an earlier version) or the
// record cannot be read.
std::optional<std::string> ReadNameOnShow(const std::string& bitmapPath);

// Records `copyPath`, one of the bitmap's names, as the one on show. False
// when the record could not be written.
bool RecordNameOnShow(const std::string& bitmapPath, const std::string& copyPath);

}  // namespace host::qt
