// Copies of the bitmap under a new name for each change.
//
// Desktops cache pictures by file name: a new picture under the name already
// shown is often ignored. So each change goes out under the one of two names
// beside the bitmap ("zidovarer-a.bmp", "zidovarer-b.bmp") that the desktop is
// not showing, while the program keeps writing its bitmap at one path.
//
// Threading: the rotation worker; one change at a time.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace host::qt {

// The two names used in turn for `bitmapPath`.
std::array<std::string, 2> WallpaperCopyNames(const std::string& bitmapPath);

// Copies the bitmap (through a temporary file and a rename, so the desktop
// never reads half a picture) to the name not in use: a missing one, else the
// one written longer ago. The path of the copy, or nothing when it failed.
std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath);

// Records which copy the desktop now shows: the other name becomes the older
// one, whatever the clock's resolution, so the next change goes there.
void MarkWallpaperCopyShown(const std::string& bitmapPath, const std::string& copyPath);

// For a copy the desktop refused: makes it count as the older one, so the next
// change reuses its name and leaves the picture on show alone.
void MarkWallpaperCopyUnused(const std::string& copyPath);

}  // namespace host::qt
