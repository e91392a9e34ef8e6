#include "platform/winapi/temporary_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/winapi/paths.h"

namespace winapi {
namespace {

// In the root: held while a claim removes what is abandoned and makes its
// folder, so that no claim takes a folder another has just made for dead.
// In each folder: held by its owner for as long as the folder is claimed.
constexpr char kLockName[] = ".lock";
constexpr char kFolderPattern[] = "/XXXXXX";
// What a folder is renamed to while it goes; no claimed folder's name has a dot.
constexpr char kRemovedSuffix[] = ".removed";
// A thread of the ending process may still be making files while the folder
// goes; each round removes what it made meanwhile.
constexpr int kRemovalRounds = 100;

class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return m_fd; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

bool IsSelfOrParent(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The names in `folder`, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    if (!IsSelfOrParent(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(directory);
  return names;
}

// Removes the entries of `folder` (files, and folders that are empty),
// its lock too unless `keepLock`. Links are removed, never followed. Needs no
// memory of its own, so that it can run in a destructor whatever happens.
void RemoveEntries(const char* folder, bool keepLock) {
  DIR* directory = opendir(folder);
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    if (IsSelfOrParent(entry->d_name) || (keepLock && std::strcmp(entry->d_name, kLockName) == 0)) {
      continue;
    }
    if (unlinkat(dirfd(directory), entry->d_name, 0) != 0 && errno == EISDIR) {
      unlinkat(dirfd(directory), entry->d_name, AT_REMOVEDIR);
    }
  }
  closedir(directory);
}

// Removes `folder` and what it holds. It is moved aside to `aside` first: a
// thread still making files by the folder's path fails from then on, so at
// most the files already on their way need a second round.
void RemoveFolder(const std::string& folder, const std::string& aside) {
  const char* doomed = rename(folder.c_str(), aside.c_str()) == 0 ? aside.c_str() : folder.c_str();
  for (int round = 0; round < kRemovalRounds; ++round) {
    RemoveEntries(doomed, false);
    if (rmdir(doomed) == 0 || errno != ENOTEMPTY) return;
  }
}

std::string AsideName(const std::string& folder) { return folder + kRemovedSuffix; }

int OpenLock(const std::string& path, int extraFlags) {
  return open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | extraFlags, 0600);
}

bool LockExclusively(int fd, int mode) {
  int result;
  do {
    result = flock(fd, LOCK_EX | mode);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Whether a live process holds the folder `folder`. A folder without its
// lock file belonged to a process that ended before it could make one.
bool IsHeld(const std::string& folder) {
  Descriptor lock(OpenLock(folder + "/" + kLockName, 0));
  return lock.Get() >= 0 && !LockExclusively(lock.Get(), LOCK_NB) && errno == EWOULDBLOCK;
}

// Removes everything in `root` but its lock and the folders live processes hold.
void RemoveAbandoned(const std::string& root) {
  for (const std::string& name : EntriesOf(root)) {
    if (name == kLockName) continue;
    const std::string path = root + "/" + name;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) continue;
    if (!S_ISDIR(status.st_mode)) {
      unlink(path.c_str());
    } else if (!IsHeld(path)) {
      RemoveFolder(path, AsideName(path));
    }
  }
}

// Makes `root` with the missing folders above it, readable by the user alone.
bool MakeRoot(const std::string& root) {
  if (!EnsureParentDirectory(root + "/" + kLockName)) return false;
  struct stat status {};
  if (lstat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  return (status.st_mode & 07777) == 0700 || chmod(root.c_str(), 0700) == 0;
}

// Makes a new folder in `root` and takes its lock into `lock`; the folder's
// path, or an empty one when the folder or its lock could not be made.
std::string MakeHeldFolder(const std::string& root, int& lock) {
  std::string pattern = root + kFolderPattern;
  if (mkdtemp(pattern.data()) == nullptr) return {};
  Descriptor made(OpenLock(pattern + "/" + kLockName, O_CREAT | O_EXCL));
  if (made.Get() < 0 || !LockExclusively(made.Get(), LOCK_NB)) {
    RemoveFolder(pattern, AsideName(pattern));
    return {};
  }
  lock = made.Release();
  return pattern;
}

}  // namespace

std::unique_ptr<TemporaryFolder> TemporaryFolder::Claim(const std::string& root) {
  if (!MakeRoot(root)) return nullptr;
  Descriptor rootLock(OpenLock(root + "/" + kLockName, O_CREAT));
  if (rootLock.Get() < 0 || !LockExclusively(rootLock.Get(), 0)) return nullptr;
  RemoveAbandoned(root);
  int lock = -1;
  std::string path = MakeHeldFolder(root, lock);
  if (path.empty()) return nullptr;
  return std::unique_ptr<TemporaryFolder>(new TemporaryFolder(std::move(path), lock));
}

TemporaryFolder::TemporaryFolder(std::string path, int lock)
    : m_path(std::move(path)), m_aside(AsideName(m_path)), m_lock(lock) {}

TemporaryFolder::~TemporaryFolder() {
  RemoveFolder(m_path, m_aside);
  close(m_lock);
}

void TemporaryFolder::Empty() const { RemoveEntries(m_path.c_str(), true); }

}  // namespace winapi
