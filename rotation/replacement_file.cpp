#include "rotation/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <cstring>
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

constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr std::size_t kRandomPartLength = sizeof(kTemporarySuffix) - 2;  // after the dot

// Whether `name` is what mkostemp makes of "<base>.XXXXXX".
bool IsTemporaryNameOf(const char* name, const std::string& base) {
  const std::size_t length = std::strlen(name);
  if (length != base.size() + 1 + kRandomPartLength ||
      std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.') {
    return false;
  }
  for (const char* c = name + base.size() + 1; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
      return false;
    }
  }
  return true;
}

// Removes the file unless a live writer holds its lock.
void RemoveIfUnlocked(int folderFd, const char* name) {
  int fd = openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unlinkat(folderFd, name, 0);
  }
  close(fd);
}

}  // namespace

ReplacementFile::ReplacementFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {
  std::error_code ignored;
  std::string folder = FolderOf(m_finalPath);
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ignored);
  }
  std::string pattern = m_finalPath + kTemporarySuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_fd = mkostemp(name.data(), O_CLOEXEC);
  if (m_fd >= 0) {
    m_temporaryPath = name.data();
    flock(m_fd, LOCK_EX);  // released when the process ends, however it ends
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
  return true;
}

void ReplacementFile::MakeRenameDurable(const std::string& finalPath) {
  SyncFolder(FolderOf(finalPath));
}

void ReplacementFile::RemoveAbandoned(const std::string& finalPath) {
  const std::filesystem::path path(finalPath);
  const std::string folder = path.parent_path().string();
  const std::string base = path.filename().string();
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) {
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    if (IsTemporaryNameOf(entry->d_name, base)) {
      RemoveIfUnlocked(dirfd(directory), entry->d_name);
    }
  }
  closedir(directory);
}
