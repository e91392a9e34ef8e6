// An open directory, read entry by entry, and the directories below it opened
// relative to it: a tree walk that never changes the current directory and
// never parses a full path again.
//
// Threading: one object per thread.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <utility>

class DirectoryHandle {
 public:
  // Where a directory lives: the same pair means the same directory,
  // whatever links led to it.
  using Identity = std::pair<dev_t, ino_t>;

  // Opens `name` (links followed) relative to the current directory.
  static DirectoryHandle Open(const char* name);
  // Opens the entry `name` of this directory (links followed).
  DirectoryHandle OpenEntry(const char* name) const;

  DirectoryHandle() = default;
  ~DirectoryHandle();
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  bool IsOpen() const { return m_directory != nullptr; }
  // Valid for an open handle only.
  Identity GetIdentity() const { return {m_device, m_inode}; }
  // Whether it belongs to a kernel's view of itself (proc, sysfs, cgroup and
  // the like) rather than to stored files.
  bool IsOnPseudoFileSystem() const;

  // The next entry, "." and ".." included, in the order the file system gives
  // them; null at the end. The pointer lives until the next call.
  const dirent* NextEntry();
  // Whether the entry just read is a directory, following a link. An entry
  // that cannot be looked at (a dangling link) is not one.
  bool IsDirectory(const dirent& entry) const;

 private:
  static DirectoryHandle FromDescriptor(int fd);

  DIR* m_directory = nullptr;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};
