#include "platform/host/qt/wallpaper/wallpaper_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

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
  if (!CopyFileAtomically(bitmapPath, copyPath)) return std::nullopt;
  return copyPath;
}

void MarkWallpaperCopyShown(const std::string& bitmapPath, const std::string& copyPath) {
  for (const std::string& name : WallpaperCopyNames(bitmapPath)) {
    if (name != copyPath) MarkWallpaperCopyUnused(name);
  }
}

void MarkWallpaperCopyUnused(const std::string& copyPath) {
  // A missing file needs no mark: a missing name is always used first.
  const struct timespec longAgo[2] = {{0, 0}, {0, 0}};
  ::utimensat(AT_FDCWD, copyPath.c_str(), longAgo, 0);
}

}  // namespace host::qt
