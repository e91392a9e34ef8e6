/*
 * Loads, changes and replaces the registry's store file. A change goes through UpdateStoreFile: it
 * makes the folder, takes the lock, loads the file, lets the callback edit the parsed store in
 * memory, and writes only when the callback reports a change. The load comes after the lock is
 * taken, so the edit starts from the newest contents. Failures are passed up through errno, which
 * is read where an outcome is built. The writer's system calls come from one process-wide table
 * that can be swapped.
 */
#include "platform/winapi/registry_store_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/winapi/paths.h"

namespace winapi::registry_store {
namespace {

// Owns one descriptor and closes it on destruction; -1 means none. For the lock file, closing is
// also what releases the lock, so the object's scope is the locked region.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  // The source is left at -1, so the descriptor is closed once, by its new owner.
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }

 private:
  int m_fd;
};

WriterCalls& CurrentWriterCalls() {
  static WriterCalls calls = DefaultWriterCalls();
  return calls;
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Blocks until the lock is ours; the lock ends when the descriptor closes.
FileDescriptor LockExclusively(const std::string& storePath) {
  FileDescriptor lock(open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return lock;
  while (flock(lock.get(), LOCK_EX) != 0) {
    // A signal can interrupt the wait; the lock is then asked for again.
    if (errno != EINTR) return FileDescriptor(-1);
  }
  return lock;
}

// Appends to `text` until read() returns 0, the end of the file. On false, `text` may hold a part
// of it.
bool ReadWhole(int fd, std::string& text) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view data) {
  const WriterCalls& calls = CurrentWriterCalls();
  while (!data.empty()) {
    const ssize_t written = calls.write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take fewer bytes than asked: after 4096 of 10000, the loop goes on with the
    // remaining 5904.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() && CurrentWriterCalls().fsync(dir.get()) == 0;
}

// Temporary file in the store's folder, flushed, renamed over the store.
bool ReplaceAtomically(const std::string& storePath, std::string_view text) {
  // mkostemp replaces the X's in place, so tempPath holds the real name afterwards. The ".tmp-"
  // must match the prefix that RemoveLeftoverTemporaryFiles looks for.
  std::string tempPath = storePath + ".tmp-XXXXXX";
  FileDescriptor temp(mkostemp(tempPath.data(), O_CLOEXEC));  // mode 0600
  if (!temp.valid()) return false;
  const WriterCalls& calls = CurrentWriterCalls();
  // The flush must come before the rename: otherwise a crash could leave the store's name on a
  // file whose data never reached the disk.
  if (!WriteAll(temp.get(), text) || calls.fsync(temp.get()) != 0 ||
      calls.rename(tempPath.c_str(), storePath.c_str()) != 0) {
    // unlink() may overwrite errno, which the caller reports as the reason of the failure.
    const int error = errno;
    unlink(tempPath.c_str());
    errno = error;
    return false;
  }
  // The new file is in place; a failed folder flush only weakens durability.
  SyncFolder(FolderOf(storePath));
  return true;
}

std::string DamagedName(const std::string& storePath, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = storePath + ".damaged-" + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name;
}

// Keeps the damaged file under a new name, which it returns (empty when that
// failed); the store's own name stays in place until the rename of the new
// file replaces it. An earlier one is never replaced.
std::string SetAside(const std::string& storePath) {
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string name = DamagedName(storePath, attempt);
    // link() fails with EEXIST where rename() would replace, which is what protects an earlier
    // copy. Only a taken name is worth another attempt.
    if (link(storePath.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Without a slash, npos + 1 wraps to 0 and the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

LoadedStore LoadStoreFile(const std::string& storePath) {
  LoadedStore loaded;
  FileDescriptor file(open(storePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    // Only a file that does not exist may count as an empty store; with other errors, a change
    // would replace contents that nobody could read.
    loaded.state = errno == ENOENT ? FileState::kMissing : FileState::kUnreadable;
    loaded.error = errno;
    return loaded;
  }
  struct stat info {};
  std::string text;
  if (fstat(file.get(), &info) == 0 && !S_ISREG(info.st_mode)) {
    loaded.state = FileState::kUnreadable;
    loaded.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return loaded;
  }
  // When fstat() failed, `info` is still all zero, so S_ISREG is false and errno tells why.
  if (!S_ISREG(info.st_mode) || !ReadWhole(file.get(), text)) {
    loaded.state = FileState::kUnreadable;
    loaded.error = errno;
    return loaded;
  }
  auto parsed = Parse(text);
  if (!parsed) {
    loaded.state = FileState::kDamaged;
    return loaded;
  }
  loaded.state = FileState::kSound;
  loaded.store = std::move(*parsed);
  return loaded;
}

UpdateOutcome UpdateStoreFile(const std::string& storePath,
                              const std::function<bool(Store&)>& change) {
  auto failed = [](UpdateResult result) { return UpdateOutcome{result, errno, {}}; };
  // Cleared so that a failure that sets no errno can be told from one that does.
  errno = 0;
  if (!EnsureParentDirectory(storePath)) {
    if (errno == 0) errno = ENOTDIR;  // a file stands where the folder should
    return failed(UpdateResult::kWriteFailed);
  }
  const FileDescriptor lock = LockExclusively(storePath);
  if (!lock.valid()) return failed(UpdateResult::kWriteFailed);

  LoadedStore loaded = LoadStoreFile(storePath);
  if (loaded.state == FileState::kUnreadable) {
    return UpdateOutcome{UpdateResult::kUnreadable, loaded.error, {}};
  }
  // Returns before anything is set aside, so a callback that changes nothing leaves even a damaged
  // file where it is.
  if (!change(loaded.store)) return {};
  UpdateOutcome outcome;
  if (loaded.state == FileState::kDamaged) {
    outcome.setAsideAs = SetAside(storePath);
    if (outcome.setAsideAs.empty()) return failed(UpdateResult::kWriteFailed);
  }
  if (!ReplaceAtomically(storePath, Serialise(loaded.store))) {
    // The damaged file stays under its own name too; the copy is still kept.
    return UpdateOutcome{UpdateResult::kWriteFailed, errno, outcome.setAsideAs};
  }
  outcome.result = UpdateResult::kWritten;
  return outcome;
}

void RemoveLeftoverTemporaryFiles(const std::string& storePath) {
  const FileDescriptor lock = LockExclusively(storePath);
  if (!lock.valid()) return;
  const std::string folder = FolderOf(storePath);
  const std::string prefix = NameOf(storePath) + ".tmp-";
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = readdir(entries)) {
    if (std::string_view(entry->d_name).starts_with(prefix)) {
      unlinkat(dirfd(entries), entry->d_name, 0);
    }
  }
  closedir(entries);
}

WriterCalls DefaultWriterCalls() {
  return WriterCalls{
      [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return std::rename(from, to); },
  };
}

WriterCalls SetWriterCalls(WriterCalls calls) {
  return std::exchange(CurrentWriterCalls(), std::move(calls));
}

}  // namespace winapi::registry_store
