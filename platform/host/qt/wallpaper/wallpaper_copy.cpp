#include "platform/host/qt/wallpaper/wallpaper_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <QFile>

namespace host::qt {
namespace {

constexpr qint64 kCopyChunkBytes = 1 << 20;
// Another name appearing under the chosen stamp (by hand, say) only moves the
// stamp on; past this many, something else is wrong with the folder.
constexpr int kNameTries = 16;
// Further ahead than any clock set wrong by hand or by a time zone: the stamp
// of a stray file, not of a change.
constexpr std::uint64_t kStampsAheadOfTheClock = 366ull * 24 * 60 * 60 * 1'000'000;
constexpr const char* kHalfWrittenSuffix = "part";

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

std::vector<std::string> FileNamesBeside(const BitmapName& bitmap) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path folder = bitmap.folder.empty() ? "." : bitmap.folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::vector<CopyName> CopiesOldestFirst(const std::string& bitmapPath) {
  const BitmapName bitmap = SplitBitmapPath(bitmapPath);
  std::vector<CopyName> copies;
  for (const std::string& fileName : FileNamesBeside(bitmap)) {
    if (const auto age = AgeOfCopy(bitmap, fileName)) {
      copies.push_back({bitmap.folder + fileName, *age});
    }
  }
  std::sort(copies.begin(), copies.end(),
            [](const CopyName& a, const CopyName& b) { return a.age < b.age; });
  return copies;
}

// Half-written copies: this version's "<name>.part", and what the whole-file
// writer of earlier versions left, "<name>." and six letters or digits.
bool IsHalfWrittenCopy(const BitmapName& bitmap, const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view suffix = std::string_view(fileName).substr(dot + 1);
  const bool earlierVersions =
      suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
      });
  if (suffix != kHalfWrittenSuffix && !earlierVersions) return false;
  const std::optional<CopyAge> age = AgeOfCopy(bitmap, fileName.substr(0, dot));
  return age && age->stamped;
}

std::uint64_t MicrosecondsSinceEpoch() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// Above every stamp in the folder the clock could have made, so a clock set
// back never brings a name back.
std::uint64_t FreshStamp(const std::vector<CopyName>& copies) {
  const std::uint64_t now = MicrosecondsSinceEpoch();
  std::uint64_t stamp = now;
  for (const CopyName& copy : copies) {
    const bool fromTheClock = copy.age.stamped && copy.age.value <= now + kStampsAheadOfTheClock;
    if (fromTheClock) stamp = std::max(stamp, copy.age.value + 1);
  }
  return stamp;
}

std::string CopyPathFor(const BitmapName& bitmap, std::uint64_t stamp) {
  return bitmap.folder + bitmap.stem + "-" + std::to_string(stamp) + bitmap.extension;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

enum class MadeResult { Made, NameTaken, Failed };

bool CopyAllOf(QFile& source, QFile& target) {
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(kCopyChunkBytes);
    if (chunk.isEmpty() || target.write(chunk) != chunk.size()) return false;
  }
  return target.flush() && ::fsync(target.handle()) == 0;
}

// The whole copy under a name the clean-up knows, then renamed into place: a
// run killed mid-copy leaves nothing the desktop is handed, nor for good.
MadeResult CopyThroughHalfWrittenName(const std::string& from, const std::string& to) {
  const QString halfWritten = QFile::decodeName((to + "." + kHalfWrittenSuffix).c_str());
  if (Exists(to) || QFile::exists(halfWritten)) return MadeResult::NameTaken;
  QFile source(QFile::decodeName(from.c_str()));
  QFile target(halfWritten);
  if (!source.open(QIODevice::ReadOnly)) return MadeResult::Failed;
  if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return MadeResult::Failed;
  const bool copied = CopyAllOf(source, target);
  target.close();
  if (!copied || !QFile::rename(halfWritten, QFile::decodeName(to.c_str()))) {
    QFile::remove(halfWritten);
    return MadeResult::Failed;
  }
  return MadeResult::Made;
}

HardLinkCall& CurrentHardLinkCall() {
  static HardLinkCall call = ::link;
  return call;
}

// A hard link appears whole at once: the desktop never sees half a picture.
// Folders that cannot hold hard links (some network and FAT mounts) get a copy.
MadeResult LinkOrCopy(const std::string& from, const std::string& to) {
  if (CurrentHardLinkCall()(from.c_str(), to.c_str()) == 0) return MadeResult::Made;
  if (errno == EEXIST) return MadeResult::NameTaken;
  const bool noLinksHere = errno == EPERM || errno == EXDEV || errno == EMLINK ||
                           errno == ENOTSUP || errno == ENOSYS;
  return noLinksHere ? CopyThroughHalfWrittenName(from, to) : MadeResult::Failed;
}

}  // namespace

std::vector<std::string> WallpaperCopyNamesInFolder(const std::string& bitmapPath) {
  std::vector<std::string> names;
  for (const CopyName& copy : CopiesOldestFirst(bitmapPath)) names.push_back(copy.path);
  return names;
}

void RemoveWallpaperCopiesExcept(const std::string& bitmapPath, const std::vector<std::string>& kept) {
  const BitmapName bitmap = SplitBitmapPath(bitmapPath);
  std::vector<std::string> keptNames;
  for (const std::string& path : kept) keptNames.push_back(std::filesystem::path(path).filename());
  for (const std::string& fileName : FileNamesBeside(bitmap)) {
    const bool ours = AgeOfCopy(bitmap, fileName) || IsHalfWrittenCopy(bitmap, fileName);
    const bool keep = std::find(keptNames.begin(), keptNames.end(), fileName) != keptNames.end();
    if (ours && !keep) ::unlink((bitmap.folder + fileName).c_str());
  }
}

std::optional<std::string> MakeWallpaperCopy(const std::string& bitmapPath) {
  const BitmapName bitmap = SplitBitmapPath(bitmapPath);
  std::uint64_t stamp = FreshStamp(CopiesOldestFirst(bitmapPath));
  for (int attempt = 0; attempt < kNameTries; ++attempt, ++stamp) {
    const std::string copyPath = CopyPathFor(bitmap, stamp);
    switch (LinkOrCopy(bitmapPath, copyPath)) {
      case MadeResult::Made: return copyPath;
      case MadeResult::NameTaken: continue;
      case MadeResult::Failed: return std::nullopt;
    }
  }
  return std::nullopt;
}

HardLinkCall SetHardLinkCall(HardLinkCall call) { return std::exchange(CurrentHardLinkCall(), call); }

}  // namespace host::qt
