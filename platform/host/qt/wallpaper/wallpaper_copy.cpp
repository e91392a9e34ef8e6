#include "platform/host/qt/wallpaper/wallpaper_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <utility>

#include <QFile>
#include <QSaveFile>

namespace host::qt {
namespace {

constexpr qint64 kCopyChunkBytes = 1 << 20;

std::optional<struct timespec> ModificationTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mtim;
}

// A file by device and inode: two names of one file have the same.
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

bool IsEarlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

const std::string& NameNotInUse(const std::array<std::string, 2>& names) {
  const auto first = ModificationTime(names[0]);
  const auto second = ModificationTime(names[1]);
  if (!first) return names[0];
  if (!second) return names[1];
  return IsEarlier(*second, *first) ? names[1] : names[0];
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  QFile source(QFile::decodeName(from.c_str()));
  QSaveFile target(QFile::decodeName(to.c_str()));
  if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) return false;
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kCopyChunkBytes);
    if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
      target.cancelWriting();
      return false;
    }
  }
  return target.commit();
}

// A second name for the bitmap's file, put in place by a rename so the
// desktop never sees the name missing. The converter replaces the bitmap by
// rename too, so the linked file keeps the picture on show.
enum class LinkResult { Linked, NoLinksHere, Failed };

LinkResult LinkAtomically(const std::string& from, const std::string& to) {
  const std::string temporary = to + ".link-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());  // left by a run of the same process id cut short
  if (::link(from.c_str(), temporary.c_str()) != 0) {
    const bool noLinksHere = errno == EPERM || errno == EXDEV || errno == EMLINK ||
                             errno == ENOTSUP || errno == ENOSYS;
    return noLinksHere ? LinkResult::NoLinksHere : LinkResult::Failed;
  }
  const bool renamed = std::rename(temporary.c_str(), to.c_str()) == 0;
  // A rename onto another name of the same file does nothing and keeps the temporary name.
  ::unlink(temporary.c_str());
  return renamed ? LinkResult::Linked : LinkResult::Failed;
}

// Folders that cannot hold hard links (some network and FAT mounts) get a copy.
bool LinkOrCopy(const std::string& from, const std::string& to) {
  switch (LinkAtomically(from, to)) {
    case LinkResult::Linked: return true;
    case LinkResult::NoLinksHere: return CopyFileAtomically(from, to);
    case LinkResult::Failed: break;
  }
  return false;
}

}  // namespace

std::array<std::string, 2> WallpaperCopyNames(const std::string& bitmapPath) {
  const std::size_t slash = bitmapPath.rfind('/');
  const std::size_t dot = bitmapPath.rfind('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  const std::string stem = hasExtension ? bitmapPath.substr(0, dot) : bitmapPath;
  const std::string extension = hasExtension ? bitmapPath.substr(dot) : std::string{};
  return {stem + "-a" + extension, stem + "-b" + extension};
}

std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath) {
  const std::array<std::string, 2> names = WallpaperCopyNames(bitmapPath);
  const std::string& copyPath = NameNotInUse(names);
  if (!LinkOrCopy(bitmapPath, copyPath)) return std::nullopt;
  return copyPath;
}

void MarkWallpaperCopyShown(const std::string& bitmapPath, const std::string& copyPath) {
  const std::optional<FileId> shown = IdOf(copyPath);
  for (const std::string& name : WallpaperCopyNames(bitmapPath)) {
    if (name == copyPath) continue;
    // The same file under the other name (the bitmap handed over twice) would
    // share the mark of the one on show: drop that name, the picture stays.
    if (shown && IdOf(name) == shown) {
      ::unlink(name.c_str());
      continue;
    }
    const struct timespec longAgo[2] = {{0, 0}, {0, 0}};
    ::utimensat(AT_FDCWD, name.c_str(), longAgo, 0);  // a missing name needs no mark
  }
}

void MarkWallpaperCopyUnused(const std::string& copyPath) {
  // A missing name is always used first. Marking its time instead would mark
  // the bitmap too: they are one file.
  ::unlink(copyPath.c_str());
}

}  // namespace host::qt
