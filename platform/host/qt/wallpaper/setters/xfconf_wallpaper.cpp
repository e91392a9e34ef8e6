#include "platform/host/qt/wallpaper/setters/xfconf_wallpaper.h"

#include <optional>
#include <string>
#include <vector>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include "platform/host/qt/session_bus.h"
#include "platform/host/qt/wallpaper/setters/unicode_path.h"
#include "platform/host/qt/wallpaper/x11_root/x11_monitors.h"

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
  // Only a workspace's property is read: the older ones per monitor, which
  // some distributions' defaults still carry, are not.
  static const QRegularExpression workspaceImage(QStringLiteral("/workspace[0-9]+/last-image$"));
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    if (workspaceImage.match(it.key()).hasMatch()) names << it.key();
  }
  return names;
}

// The workspaces xfwm4 keeps; one where it says nothing.
int WorkspaceCount(SessionBusConnection& bus) {
  QDBusMessage call = XfconfCall(QStringLiteral("GetProperty"));
  call << QStringLiteral("xfwm4") << QStringLiteral("/general/workspace_count");
  const QDBusMessage reply = bus.Call(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 1;
  const int count = qdbus_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toInt();
  return count > 0 ? count : 1;
}

// The property xfdesktop reads for each monitor and workspace. xfdesktop 4.20
// makes none of them until the user picks a picture in its own dialog, and
// reads no other.
QStringList EveryMonitorsProperties(SessionBusConnection& bus) {
  const std::vector<std::string> monitors = X11MonitorNames();
  if (monitors.empty()) return {};
  const int workspaces = WorkspaceCount(bus);
  QStringList names;
  for (const std::string& monitor : monitors) {
    for (int workspace = 0; workspace < workspaces; ++workspace) {
      names << QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image")
                   .arg(QString::fromStdString(monitor))
                   .arg(workspace);
    }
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
  std::optional<QStringList> properties = LastImageProperties(bus);
  if (!properties) return false;
  *properties << EveryMonitorsProperties(bus);
  properties->removeDuplicates();
  // Without a monitor to show it there is nothing xfdesktop reads.
  if (properties->isEmpty()) return false;
  bool allSet = true;
  for (const QString& property : *properties) {
    allSet = SetStringProperty(bus, property, *unicodePath) && allSet;
  }
  return allSet;
}

}  // namespace host::qt
