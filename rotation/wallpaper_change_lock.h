// The lock every Brelo of the user holds for one change of the wallpaper.
//
// Brelos on different displays share the data folder and so the bitmap: one
// converting into it between another's conversion and that one's hand-over
// would put its picture on the other's display, and the record of the names
// on show is read and rewritten by each. So a change, from the conversion to
// the hand-over's end, holds this lock, and another display's change waits.
//
// flock on a file beside the bitmap: the kernel lets go when the process ends,
// however it ends, so a crash never leaves the next change waiting.
//
// Threading: one object per thread; the rotation worker.
#pragma once

#include <string>

class WallpaperChangeLock {
 public:
  // Waits until no other holder of the lock file at `path` is left, then
  // holds it. A file that cannot be made or locked leaves the change
  // unguarded, as it would be with one display, rather than stopping it.
  explicit WallpaperChangeLock(const std::string& path);
  ~WallpaperChangeLock();

  WallpaperChangeLock(const WallpaperChangeLock&) = delete;
  WallpaperChangeLock& operator=(const WallpaperChangeLock&) = delete;

 private:
  int m_fd = -1;
};
