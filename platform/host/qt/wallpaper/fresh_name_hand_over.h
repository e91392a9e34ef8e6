// One change of the background under a name the desktop has never seen: the
// bitmap's fresh name is made, handed to the desktop and, when the desktop
// took it, recorded as the name on show of this display (see wallpaper_copy.h
// and wallpaper_on_show.h).
//
// Only a change the desktop took tidies the folder, and it keeps the new name
// and the one this display showed before it, which the desktop may still be
// reading, and every name recorded for the user's other displays. Until then
// every name made since stays: a refused one may show on some monitors
// (xfconf sets one after another) or be taken after the call timed out, and a
// run killed at the hand-over may have been heard.
//
// Threading: the rotation worker; the caller holds the change lock that the
// Brelos of every display of the user share, so one change at a time.
#pragma once

#include <functional>
#include <string>

namespace host::qt {

// Gives the bitmap at `bitmapPath` a fresh name and calls `handOver` with it;
// `handOver` returns true when the desktop of `display` took the picture.
// True only then.
bool HandOverUnderFreshName(const std::string& bitmapPath, const std::string& display,
                            const std::function<bool(const std::string& name)>& handOver);

}  // namespace host::qt
