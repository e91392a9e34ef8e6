#include "rotation/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) {
      close(m_fd);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Reads up to `limit` bytes; one byte more than `limit` marks an over-long file.
bool ReadAtMost(int fd, std::size_t limit, PictureBytes& content) {
  const std::size_t capacity = limit + 1;
  content.data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t filled = 0;
  while (filled < capacity) {
    ssize_t got = read(fd, content.data.get() + filled, capacity - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  content.size = filled;
  return filled <= limit;
}

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens `path` whatever its length. The system takes at most PATH_MAX
// characters at once, but a scan goes folder by folder and lists pictures
// below any depth: a longer path is walked in pieces of whole names, each
// opened relative to the folder the one before reached, which resolves every
// name (links, "..") as one open of the whole path would. A path the system
// takes at once is opened at once.
int OpenAnyLength(std::string_view path, int flags) {
  FileDescriptor folder(AT_FDCWD);
  while (path.size() >= PATH_MAX) {
    const std::size_t cut = path.find_last_of('/', PATH_MAX - 1);
    if (cut == std::string_view::npos || cut == 0) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string piece(path.substr(0, cut));
    FileDescriptor next(openat(folder.Get(), piece.c_str(), kFolderFlags));
    if (next.Get() < 0) {
      return -1;
    }
    folder = std::move(next);
    path.remove_prefix(cut + 1);
  }
  return openat(folder.Get(), std::string(path).c_str(), flags);
}

}  // namespace

std::optional<PictureBytes> ReadPictureFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking so that opening a FIFO does not wait for a writer.
  FileDescriptor file(OpenAnyLength(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) {
    return std::nullopt;
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
      static_cast<unsigned long long>(status.st_size) > maxBytes) {
    return std::nullopt;
  }
  PictureBytes content;
  // A file still growing while it is read is refused; it is not finished yet.
  if (!ReadAtMost(file.Get(), static_cast<std::size_t>(status.st_size), content) ||
      content.size == 0) {
    return std::nullopt;
  }
  return content;
}
