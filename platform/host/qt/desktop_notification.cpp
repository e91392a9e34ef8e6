#include "platform/host/qt/desktop_notification.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "platform/host/qt/session_bus.h"

namespace host::qt {
namespace {

// The urgency hint's "critical": servers keep such a notification on screen.
constexpr unsigned char kCriticalUrgency = 2;
// The server's own choice of how long it shows.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

bool ShowDesktopNotification(const std::string& summary, const std::string& body) {
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCriticalUrgency));
  notify << QCoreApplication::applicationName() << 0u << QString()
         << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
         << hints << kServerDefaultTimeout;
  SessionBusConnection bus;
  return bus.Call(notify).type() == QDBusMessage::ReplyMessage;
}

}  // namespace host::qt
