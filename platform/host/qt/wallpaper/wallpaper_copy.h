// The bitmap under a name the desktop has never seen, for each change.
//
// Desktops keep the pictures they have read by file name: a name handed to
// them before may show what they kept, not what the file holds now. So each
// change goes out under a fresh second name for the bitmap beside it,
// "zidovarer-<stamp>.bmp", where the stamp is the time in microseconds and
// above every stamp in the folder the clock could have made, so no name comes
// back, also not after a restart (the desktop outlives the program) or with
// the clock set back. A stamp more than a year ahead of the clock was not
// made by it (a stray file): it never pushes the stamps up, so they stay
// short enough to be recognised. The program keeps writing its bitmap at one
// path.
//
// Which name the desktop shows is not told by the stamps (a refused name or
// one a killed run left may be newer): see wallpaper_on_show.h. The clean-up
// is told which names to keep. It takes away every other desktop name, the
// names of the two-name scheme of earlier versions ("zidovarer-a.bmp",
// "zidovarer-b.bmp") and copies a killed run left half-written.
//
// Threading: the rotation worker; one change at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host::qt {

// The desktop names of `bitmapPath` now in its folder, oldest first: the
// earlier versions' two names by their files' times, then the stamped ones.
std::vector<std::string> WallpaperCopyNamesInFolder(const std::string& bitmapPath);

// Gives the bitmap a fresh name: a hard link, or a whole copy where the folder
// cannot hold links, written under "<name>.part" and renamed, so the desktop
// never reads half a picture. The bitmap is replaced by rename, never
// rewritten in place, so the linked name keeps its picture. The new name, or
// nothing when it failed.
std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath);

// Removes every desktop name and half-written copy beside the bitmap but
// those in `kept` (names in the bitmap's folder; only their file names count).
void RemoveWallpaperCopiesExcept(const std::string& bitmapPath, const std::vector<std::string>& kept);

// The call that makes a hard link, ::link by default. Tests stand in a folder
// that cannot hold links; set it only while no change runs. Returns the one
// used before.
using HardLinkCall = int (*)(const char* from, const char* to);
HardLinkCall SetHardLinkCall(HardLinkCall call);

}  // namespace host::qt
