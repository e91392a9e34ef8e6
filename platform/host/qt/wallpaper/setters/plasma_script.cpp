/*
 * Builds the script text that puts one image on every desktop. The image URL is the only part that
 * varies, and it goes in as an escaped literal, so whatever characters it holds stay data and
 * cannot become script.
 */
#include "platform/host/qt/wallpaper/setters/plasma_script.h"

namespace host::qt {
namespace {

bool NeedsUnicodeEscape(char16_t unit) { return unit < 0x20 || unit >= 0x7f; }

QString UnicodeEscape(char16_t unit) {
  return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString JavaScriptStringLiteral(const QString& text) {
  QString literal;
  // Room for the text and its two quotes; escapes make it grow further.
  literal.reserve(text.size() + 2);
  literal += QLatin1Char('"');
  for (const QChar ch : text) {
    const char16_t unit = ch.unicode();
    if (unit == u'"' || unit == u'\\') {
      literal += QLatin1Char('\\');
      literal += ch;
    } else if (NeedsUnicodeEscape(unit)) {
      literal += UnicodeEscape(unit);  // surrogate halves too: JS rejoins them
    } else {
      literal += ch;
    }
  }
  literal += QLatin1Char('"');
  return literal;
}

QString PlasmaWallpaperScript(const QString& imageUrl) {
  // Plain ES5 so Plasma 5's and Plasma 6's script engines both accept it.
  return QStringLiteral("var imageUrl = %1;\n"
                        "var all = desktops();\n"
                        "for (var i = 0; i < all.length; ++i) {\n"
                        "    var d = all[i];\n"
                        "    d.wallpaperPlugin = \"org.kde.image\";\n"
                        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                        "    d.writeConfig(\"Image\", imageUrl);\n"
                        "}\n")
      .arg(JavaScriptStringLiteral(imageUrl));
}

}  // namespace host::qt
