#include "platform/host/qt/wallpaper/wallpaper_on_show.h"

#include <filesystem>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

namespace host::qt {
namespace {

// A name is far shorter; a longer record was not written by a change.
constexpr qint64 kLongestRecord = 4096;

std::filesystem::path RecordPath(const std::string& bitmapPath) {
  return std::filesystem::path(bitmapPath).replace_extension(".on-show");
}

QString AsQtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

std::optional<std::string> ReadNameOnShow(const std::string& bitmapPath) {
  QFile record(AsQtPath(RecordPath(bitmapPath)));
  if (!record.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray name = record.read(kLongestRecord).trimmed();
  if (name.isEmpty() || name.contains('/') || name.contains('\0')) return std::nullopt;
  return (std::filesystem::path(bitmapPath).parent_path() / name.toStdString()).string();
}

bool RecordNameOnShow(const std::string& bitmapPath, const std::string& copyPath) {
  QSaveFile record(AsQtPath(RecordPath(bitmapPath)));
  if (!record.open(QIODevice::WriteOnly)) return false;
  const QByteArray line = QByteArray::fromStdString(std::filesystem::path(copyPath).filename().string()) + '\n';
  return record.write(line) == line.size() && record.commit();
}

}  // namespace host::qt
