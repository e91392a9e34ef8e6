#include "rotation/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

std::optional<PictureBytes> ReadPictureFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking so that opening a FIFO does not wait for a writer.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
