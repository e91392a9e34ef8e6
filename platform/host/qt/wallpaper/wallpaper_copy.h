// The bitmap under a new name for each change.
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

// Gives the bitmap the name not in use (a missing one, else the one written
// longer ago): a hard link, or a whole copy where the folder cannot hold links,
// put in place by a rename so the desktop never reads half a picture. The
// bitmap is replaced by rename, never rewritten in place, so the linked name
// keeps its picture. The new name, or nothing when it failed.
std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath);

// Records which copy the desktop now shows: the other name becomes the older
// one, whatever the clock's resolution, so the next change goes there (or it
// is removed when it names the same file as the one on show).
void MarkWallpaperCopyShown(const std::string& bitmapPath, const std::string& copyPath);

// For a copy the desktop refused: removes that name, so the next change reuses
// it and leaves the picture on show alone.
void MarkWallpaperCopyUnused(const std::string& copyPath);

}  // namespace host::qt
