/*
 * Picks a dialog's font, starting from the application's own, and measures it for converting
 * dialog units.
 */
#include "platform/host/qt/dialogs/dialog_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace host::qt {

QFont DialogFont(const std::string& fontName, int pointSize) {
  QFont font = QApplication::font();
  const QString family = QString::fromStdString(fontName);
  if (family != "MS Shell Dlg" && QFontDatabase::hasFamily(family)) font.setFamily(family);
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  // Halves round up: 52 letters 390 pixels wide give 390 / 26 = 15, then (15 + 1) / 2 = 8.
  const int alphabet =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return DialogBaseUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

}  // namespace host::qt
