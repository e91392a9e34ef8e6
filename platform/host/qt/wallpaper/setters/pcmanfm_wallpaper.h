// LXDE and LXQt: the wallpaper of the desktop that pcmanfm or pcmanfm-qt draws.
//
// Threading: any thread.
#pragma once

#include <string>

namespace host::qt {

// Asks the running desktop of `program` ("pcmanfm" or "pcmanfm-qt") to show
// `path`, through the program's own --set-wallpaper. True when the request
// was handed over (the program ended with status 0 in time). Call it only
// while that program draws the desktop: without a running instance it would
// become one and stay.
bool SetPcmanfmWallpaper(const std::string& program, const std::string& path);

}  // namespace host::qt
