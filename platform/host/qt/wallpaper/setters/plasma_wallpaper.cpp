/*
 * Turns the path into Unicode text, then a file URL, then a script, and hands that script to the
 * Plasma shell in one D-Bus call.
 */
#include "platform/host/qt/wallpaper/setters/plasma_wallpaper.h"

#include <QDBusMessage>
#include <QUrl>

#include "platform/host/qt/session_bus.h"
#include "platform/host/qt/wallpaper/setters/plasma_script.h"
#include "platform/host/qt/wallpaper/setters/unicode_path.h"

namespace host::qt {

bool SetPlasmaWallpaper(const std::string& path) {
  const std::optional<QString> unicodePath = PathAsUnicode(path);
  if (!unicodePath) return false;
  // QUrl keeps a '#' in a file name as %23, so it is not taken for the start of a fragment.
  const QString url = QUrl::fromLocalFile(*unicodePath).toString();

  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
      QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
  call << PlasmaWallpaperScript(url);

  SessionBusConnection bus;
  return bus.Call(call).type() == QDBusMessage::ReplyMessage;
}

}  // namespace host::qt
