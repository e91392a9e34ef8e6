/*
 * Decodes a path strictly, as one complete UTF-8 text.
 */
#include "platform/host/qt/wallpaper/setters/unicode_path.h"

#include <QStringDecoder>

namespace host::qt {

std::optional<QString> PathAsUnicode(const std::string& path) {
  // Stateless makes a sequence cut off at the end an error instead of being held for a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(path.data(), qsizetype(path.size())));
  if (decoder.hasError() || text.contains(QChar(0))) return std::nullopt;
  return text;
}

}  // namespace host::qt
