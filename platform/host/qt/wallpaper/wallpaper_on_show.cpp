/*
 * Turns the record beside the bitmap into a list of displays and back. Reading splits the file
 * into lines and parses each by itself, so one bad line costs that line alone. Writing joins every
 * display into one buffer and replaces the whole file, so a caller that changes one display passes
 * the others along too.
 */
#include "platform/host/qt/wallpaper/wallpaper_on_show.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>

namespace host::qt {
namespace {

// Far more than the lines of a user's displays; a longer record was not
// written by a change.
constexpr qint64 kLongestRecord = 64 * 1024;
constexpr char kSeparator = '\t';
constexpr qsizetype kFirstHandedField = 3;

std::filesystem::path RecordPath(const std::string& bitmapPath) {
  return std::filesystem::path(bitmapPath).replace_extension(".on-show");
}

QString AsQtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

bool IsFileName(const QByteArray& name) { return !name.contains('/') && !name.contains('\0'); }

std::optional<DisplayNames> EarlierVersionsLine(const QByteArray& name) {
  // The empty piece after the record's last newline also comes here, and is dropped as no name.
  if (name.isEmpty() || !IsFileName(name)) return std::nullopt;
  return DisplayNames{name.toStdString(), {}, {}, {}};
}

std::optional<DisplayNames> LineAsDisplay(const QByteArray& line) {
  const QList<QByteArray> fields = line.split(kSeparator);
  if (fields.size() == 1) return EarlierVersionsLine(fields[0]);
  if (fields.size() < kFirstHandedField) return std::nullopt;
  // The third field is left out of the check: it is the display, not a file name, and may hold a
  // slash.
  const QList<QByteArray> names = fields.mid(0, 2) + fields.mid(kFirstHandedField);
  if (!std::ranges::all_of(names, IsFileName)) return std::nullopt;
  DisplayNames display{fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(), {}};
  for (const QByteArray& name : fields.mid(kFirstHandedField)) {
    if (!name.isEmpty()) display.handedSince.push_back(name.toStdString());
  }
  return display;
}

// A display's name as a field: it ends neither its field nor its line.
std::string AsField(std::string text) {
  for (char& c : text) {
    if (c == kSeparator || c == '\n' || c == '\0') c = '_';
  }
  return text;
}

QByteArray LineOf(const DisplayNames& display) {
  // With "a.bmp" on show, nothing before it and display "X", the line is "a.bmp", two tabs, "X".
  // The empty field stays, since fields are told apart by position.
  std::string line = display.onShow + kSeparator + display.before + kSeparator + AsField(display.display);
  for (const std::string& name : display.handedSince) line += kSeparator + name;
  return QByteArray::fromStdString(line + '\n');
}

}  // namespace

std::vector<DisplayNames> ReadNamesOnShow(const std::string& bitmapPath) {
  QFile record(AsQtPath(RecordPath(bitmapPath)));
  if (!record.open(QIODevice::ReadOnly)) return {};
  std::vector<DisplayNames> displays;
  for (const QByteArray& line : record.read(kLongestRecord).split('\n')) {
    if (const auto display = LineAsDisplay(line)) displays.push_back(*display);
  }
  return displays;
}

bool RecordNamesOnShow(const std::string& bitmapPath, const std::vector<DisplayNames>& displays) {
  QSaveFile record(AsQtPath(RecordPath(bitmapPath)));
  if (!record.open(QIODevice::WriteOnly)) return false;
  QByteArray lines;
  for (const DisplayNames& display : displays) lines += LineOf(display);
  // Returning before the commit drops the temporary file and leaves the old record. An empty list
  // writes an empty record and succeeds.
  return record.write(lines) == lines.size() && record.commit();
}

}  // namespace host::qt
