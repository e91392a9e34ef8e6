// One change of the background under a name the desktop has never seen: the
// bitmap's fresh name is made, handed to the desktop, and the folder's older
// names are tidied around it (see wallpaper_copy.h).
//
// Threading: the rotation worker; the caller holds the change lock, so one
// change at a time.
#pragma once

#include <functional>
#include <string>

namespace host::qt {

// Gives the bitmap at `bitmapPath` a fresh name and calls `handOver` with it;
// `handOver` returns true when the desktop took the picture. True only then.
bool HandOverUnderFreshName(const std::string& bitmapPath,
                            const std::function<bool(const std::string& name)>& handOver);

}  // namespace host::qt
