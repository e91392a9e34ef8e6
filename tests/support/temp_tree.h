// Temporary folders and files for tests, removed again at the end of the test,
// and guards that put process-wide state (environment, current directory) back.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Removes `name` in the open folder `parent` and everything below it, however
// deep: each folder is opened relative to its parent, so no path the system
// is handed grows past its limit (where std::filesystem::remove_all gives up).
inline void RemoveBelow(int parent, const char* name) {
  if (unlinkat(parent, name, 0) == 0 || errno != EISDIR) {
    return;
  }
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr;
  if (folder == nullptr) {
    if (fd >= 0) close(fd);
    return;
  }
  std::vector<std::string> entries;
  while (const dirent* entry = readdir(folder)) {
    const std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") entries.push_back(entryName);
  }
  for (const std::string& entry : entries) {
    RemoveBelow(dirfd(folder), entry.c_str());
  }
  closedir(folder);
  unlinkat(parent, name, AT_REMOVEDIR);
}

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brelo-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) {
      m_root = name.data();
    }
  }
  ~TempTree() {
    std::error_code ignored;
    if (std::filesystem::remove_all(m_root, ignored) == static_cast<std::uintmax_t>(-1) &&
        !m_root.empty()) {
      RemoveBelow(AT_FDCWD, m_root.c_str());
    }
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return m_root; }
  std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

  // Creates the file (and its folders) with `content`; returns its path.
  std::string AddFile(const std::string& relative, const std::string& content = "x") const {
    std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string AddFolder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    return Path(relative);
  }

 private:
  std::string m_root;
};

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
    if (const char* old = getenv(m_name.c_str())) {
      m_old = old;
    }
    setenv(m_name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_old) {
      setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

class ScopedCurrentDirectory {
 public:
  ScopedCurrentDirectory() : m_saved(std::filesystem::current_path()) {}
  ~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(m_saved, ignored);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path m_saved;
};

}  // namespace testing_support
