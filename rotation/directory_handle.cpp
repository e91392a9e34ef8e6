/*
 * Walks a directory tree through descriptors instead of full paths. Both ways of opening pass the
 * result of openat, even a failed one, to FromDescriptor, which records device and inode and gives
 * the descriptor to a DIR stream. The other methods get it back with dirfd and do not test for a
 * null stream, so callers check IsOpen first.
 */
#include "rotation/directory_handle.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// File systems whose directories show the running kernel, not stored files.
// Their trees hold links back to "/" and to one another, and some never end.
// (devtmpfs reports tmpfs's number, so it cannot be told apart; it is small.)
constexpr std::array<long, 17> kPseudoFileSystems = {
    PROC_SUPER_MAGIC,    SYSFS_MAGIC,      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,       TRACEFS_MAGIC,    SECURITYFS_MAGIC,   PSTOREFS_MAGIC,
    BPF_FS_MAGIC,        DEVPTS_SUPER_MAGIC, 0x19800202 /* mqueue */, HUGETLBFS_MAGIC,
    EFIVARFS_MAGIC,      SELINUX_MAGIC,    SMACK_MAGIC,        BINFMTFS_MAGIC,
    0x62656570 /* configfs */};

}  // namespace

DirectoryHandle DirectoryHandle::FromDescriptor(int fd) {
  DirectoryHandle handle;
  if (fd < 0) {
    return handle;
  }
  // Asked of the descriptor, not the name, so the identity is that of the directory really opened,
  // even if the name is replaced meanwhile.
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    return handle;
  }
  handle.m_directory = fdopendir(fd);
  if (handle.m_directory == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds; until then it must be closed
    // here.
    close(fd);
    return handle;
  }
  handle.m_device = status.st_dev;
  handle.m_inode = status.st_ino;
  return handle;
}

DirectoryHandle DirectoryHandle::Open(const char* name) {
  return FromDescriptor(openat(AT_FDCWD, name, kOpenFlags));
}

DirectoryHandle DirectoryHandle::OpenEntry(const char* name) const {
  return FromDescriptor(openat(dirfd(m_directory), name, kOpenFlags));
}

DirectoryHandle::~DirectoryHandle() {
  if (m_directory != nullptr) {
    closedir(m_directory);
  }
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : m_directory(std::exchange(other.m_directory, nullptr)),
      m_device(other.m_device),
      m_inode(other.m_inode) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (m_directory != nullptr) {
      closedir(m_directory);
    }
    // The source is left null, so its destructor does not close the same stream again.
    m_directory = std::exchange(other.m_directory, nullptr);
    m_device = other.m_device;
    m_inode = other.m_inode;
  }
  return *this;
}

bool DirectoryHandle::IsOnPseudoFileSystem() const {
  struct statfs info {};
  if (fstatfs(dirfd(m_directory), &info) != 0) {
    // An unanswered query counts as an ordinary file system.
    return false;
  }
  return std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(),
                   static_cast<long>(info.f_type)) != kPseudoFileSystems.end();
}

const dirent* DirectoryHandle::NextEntry() { return readdir(m_directory); }

bool DirectoryHandle::IsDirectory(const dirent& entry) const {
  if (entry.d_type == DT_DIR) {
    return true;
  }
  // Only these two types need the stat call below: some file systems leave the type unknown, and a
  // link's target decides.
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
    return false;
  }
  struct stat status {};
  return fstatat(dirfd(m_directory), entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}
