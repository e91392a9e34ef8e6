#include "platform/host/qt/wallpaper/wallpaper_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QSaveFile>

namespace host::qt {
namespace {

constexpr qint64 kCopyChunkBytes = 1 << 20;
// Another name appearing under the chosen stamp (by hand, say) only moves the
// stamp on; past this many, something else is wrong with the folder.
constexpr int kNameTries = 16;

// The bitmap's folder, and its name split at the extension.
struct BitmapName {
  std::string folder;  // with its trailing slash, or empty
  std::string stem;
  std::string extension;
};

BitmapName SplitBitmapPath(const std::string& bitmapPath) {
  const std::size_t slash = bitmapPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = bitmapPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  const std::size_t stemEnd = hasExtension ? dot : bitmapPath.size();
  return {bitmapPath.substr(0, nameStart), bitmapPath.substr(nameStart, stemEnd - nameStart),
          hasExtension ? bitmapPath.substr(dot) : std::string{}};
}

// Where a desktop name stands in time: earlier versions' two names before
// every stamped one, those two by their files' times.
struct CopyAge {
  bool stamped = false;
  std::uint64_t value = 0;  // the stamp, or the file's time in nanoseconds
  auto operator<=>(const CopyAge&) const = default;
};

struct CopyName {
  std::string path;
  CopyAge age;
};

std::optional<std::uint64_t> StampOf(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t stamp = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stamp);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return stamp;
}

std::uint64_t ModificationNanoseconds(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
}

// The age of `fileName` when it is one of the bitmap's desktop names.
std::optional<CopyAge> AgeOfCopy(const BitmapName& bitmap, const std::string& fileName) {
  const std::string prefix = bitmap.stem + "-";
  const std::size_t minimum = prefix.size() + 1 + bitmap.extension.size();
  if (fileName.size() < minimum || !fileName.starts_with(prefix) ||
      !fileName.ends_with(bitmap.extension)) {
    return std::nullopt;
  }
  const std::string middle =
      fileName.substr(prefix.size(), fileName.size() - prefix.size() - bitmap.extension.size());
  if (middle == "a" || middle == "b") {
    return CopyAge{false, ModificationNanoseconds(bitmap.folder + fileName)};
  }
  if (const auto stamp = StampOf(middle)) return CopyAge{true, *stamp};
  return std::nullopt;
}

std::vector<CopyName> CopiesOldestFirst(const std::string& bitmapPath) {
  const BitmapName bitmap = SplitBitmapPath(bitmapPath);
  std::vector<CopyName> copies;
  std::error_code error;
  const std::filesystem::path folder = bitmap.folder.empty() ? "." : bitmap.folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string fileName = entry.path().filename().string();
    if (const auto age = AgeOfCopy(bitmap, fileName)) {
      copies.push_back({bitmap.folder + fileName, *age});
    }
  }
  std::sort(copies.begin(), copies.end(),
            [](const CopyName& a, const CopyName& b) { return a.age < b.age; });
  return copies;
}

std::uint64_t MicrosecondsSinceEpoch() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// Above every stamp in the folder, so a clock set back never brings a name back.
std::uint64_t FreshStamp(const std::vector<CopyName>& copies) {
  std::uint64_t stamp = MicrosecondsSinceEpoch();
  for (const CopyName& copy : copies) {
    if (copy.age.stamped) stamp = std::max(stamp, copy.age.value + 1);
  }
  return stamp;
}

std::string CopyPathFor(const BitmapName& bitmap, std::uint64_t stamp) {
  return bitmap.folder + bitmap.stem + "-" + std::to_string(stamp) + bitmap.extension;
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

enum class LinkResult { Linked, NameTaken, NoLinksHere, Failed };

// A hard link appears whole at once: the desktop never sees half a picture.
LinkResult Link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return LinkResult::Linked;
  if (errno == EEXIST) return LinkResult::NameTaken;
  const bool noLinksHere = errno == EPERM || errno == EXDEV || errno == EMLINK ||
                           errno == ENOTSUP || errno == ENOSYS;
  return noLinksHere ? LinkResult::NoLinksHere : LinkResult::Failed;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::vector<std::string> WallpaperCopyNamesInFolder(const std::string& bitmapPath) {
  std::vector<std::string> names;
  for (const CopyName& copy : CopiesOldestFirst(bitmapPath)) names.push_back(copy.path);
  return names;
}

void RemoveAllButNewestWallpaperCopy(const std::string& bitmapPath) {
  const std::vector<CopyName> copies = CopiesOldestFirst(bitmapPath);
  for (std::size_t i = 0; i + 1 < copies.size(); ++i) ::unlink(copies[i].path.c_str());
}

std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath) {
  const BitmapName bitmap = SplitBitmapPath(bitmapPath);
  std::uint64_t stamp = FreshStamp(CopiesOldestFirst(bitmapPath));
  for (int attempt = 0; attempt < kNameTries; ++attempt, ++stamp) {
    const std::string copyPath = CopyPathFor(bitmap, stamp);
    switch (Link(bitmapPath, copyPath)) {
      case LinkResult::Linked: return copyPath;
      case LinkResult::NameTaken: continue;
      case LinkResult::Failed: return std::nullopt;
      case LinkResult::NoLinksHere:
        // Folders that cannot hold hard links (some network and FAT mounts) get a copy.
        if (Exists(copyPath)) continue;
        if (!CopyFileAtomically(bitmapPath, copyPath)) return std::nullopt;
        return copyPath;
    }
  }
  return std::nullopt;
}

void RemoveWallpaperCopy(const std::string& copyPath) { ::unlink(copyPath.c_str()); }

}  // namespace host::qt
