#include "rotation/wallpaper_change_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

WallpaperChangeLock::WallpaperChangeLock(const std::string& path) {
  // Read and write: where flock is carried out as a byte-range lock (network
  // file systems), an exclusive lock needs a file open for writing.
  m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_fd < 0) return;
  int result;
  do {
    result = ::flock(m_fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

WallpaperChangeLock::~WallpaperChangeLock() {
  if (m_fd >= 0) ::close(m_fd);
}
