#include "platform/host/qt/wallpaper/setters/xfconf_wallpaper.h"

#include <optional>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include "platform/host/qt/session_bus.h"
#include "platform/host/qt/wallpaper/setters/unicode_path.h"

namespace host::qt {
namespace {

const QString kChannel = QStringLiteral("xfce4-desktop");

QDBusMessage XfconfCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                        QStringLiteral("/org/xfce/Xfconf"),
                                        QStringLiteral("org.xfce.Xfconf"), method);
}

std::optional<QStringList> LastImageProperties(SessionBusConnection& bus) {
  QDBusMessage call = XfconfCall(QStringLiteral("GetAllProperties"));
  call << kChannel << QStringLiteral("/backdrop");
  const QDBusMessage reply = bus.Call(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  const auto all = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
  QStringList names;
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    if (it.key().endsWith(QStringLiteral("last-image"))) names << it.key();
  }
  return names;
}

bool SetStringProperty(SessionBusConnection& bus, const QString& property,
                       const QString& value) {
  QDBusMessage call = XfconfCall(QStringLiteral("SetProperty"));
  call << kChannel << property << QVariant::fromValue(QDBusVariant(value));
  return bus.Call(call).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool SetXfconfWallpaper(const std::string& path) {
  const std::optional<QString> unicodePath = PathAsUnicode(path);
  if (!unicodePath) return false;
  SessionBusConnection bus;
  const std::optional<QStringList> properties = LastImageProperties(bus);
  // Without a property xfdesktop made for a monitor there is nothing it reads.
  if (!properties || properties->isEmpty()) return false;
  bool allSet = true;
  for (const QString& property : *properties) {
    allSet = SetStringProperty(bus, property, *unicodePath) && allSet;
  }
  return allSet;
}

}  // namespace host::qt
