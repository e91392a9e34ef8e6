#include "rotation/replacement_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// Makes a completed rename durable; a failure here loses nothing already renamed.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

ReplacementFile::ReplacementFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {
  std::error_code ignored;
  std::string folder = FolderOf(m_finalPath);
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ignored);
  }
  std::string pattern = m_finalPath + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_fd = mkostemp(name.data(), O_CLOEXEC);
  if (m_fd >= 0) {
    m_temporaryPath = name.data();
    fchmod(m_fd, 0644);  // a wallpaper is no secret; the desktop may read it as another process
  }
}

ReplacementFile::~ReplacementFile() {
  if (m_fd >= 0) {
    close(m_fd);
  }
  if (!m_temporaryPath.empty() && !m_committed) {
    unlink(m_temporaryPath.c_str());
  }
}

bool ReplacementFile::Commit() {
  if (m_fd < 0 || m_committed) {
    return false;
  }
  struct stat status {};
  // An empty file means the writer never got to write: keep the old file.
  if (fstat(m_fd, &status) != 0 || status.st_size == 0 || fsync(m_fd) != 0) {
    return false;
  }
  if (std::rename(m_temporaryPath.c_str(), m_finalPath.c_str()) != 0) {
    return false;
  }
  m_committed = true;
  SyncFolder(FolderOf(m_finalPath));
  return true;
}
