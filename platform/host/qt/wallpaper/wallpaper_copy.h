// The bitmap under a name the desktop has never seen, for each change.
//
// Desktops keep the pictures they have read by file name: a name handed to
// them before may show what they kept, not what the file holds now. So each
// change goes out under a fresh second name for the bitmap beside it,
// "zidovarer-<stamp>.bmp", where the stamp is the time in microseconds and
// always above every stamp in the folder, so no name comes back, also not
// after a restart (the desktop outlives the program). The program keeps
// writing its bitmap at one path.
//
// The folder stays small: it holds the name on show and the one before it.
// Before a change, every name but the one on show (the newest) goes, so the
// desktop is never told of a file gone while it may still be reading it.
// Names of the two-name scheme of earlier versions ("zidovarer-a.bmp",
// "zidovarer-b.bmp") count as older than any stamped one.
//
// Threading: the rotation worker; one change at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host::qt {

// The desktop names of `bitmapPath` now in its folder, oldest first.
std::vector<std::string> WallpaperCopyNamesInFolder(const std::string& bitmapPath);

// Removes every desktop name but the newest: what a run that was killed
// mid-change or an earlier version left. Done before each change, so the
// folder never holds more than the name on show and the one being handed over.
void RemoveAllButNewestWallpaperCopy(const std::string& bitmapPath);

// Gives the bitmap a fresh name: a hard link, or a whole copy where the folder
// cannot hold links, in place whole before the name appears, so the desktop
// never reads half a picture. The bitmap is replaced by rename, never
// rewritten in place, so the linked name keeps its picture. The new name, or
// nothing when it failed.
std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath);

// For a copy the desktop refused: removes that name, and the picture on show
// keeps its own.
void RemoveWallpaperCopy(const std::string& copyPath);

}  // namespace host::qt
