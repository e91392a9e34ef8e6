/*
 * Opens a private connection to the session bus and asks the bus daemon which names are owned or
 * can be started. Requests go through Call, which blocks for a limited time and answers with an
 * error message when there is no bus. The name queries read an error as false, so callers cannot
 * tell a missing service from a failed call.
 */
#include "platform/host/qt/wallpaper/session_bus.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <QStringList>
#include <QVariant>

namespace host::qt {
namespace {

// Long enough for a busy desktop shell, short enough that the worker goes on.
constexpr int kCallTimeoutMs = 15000;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

bool IsSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The session bus address the way libdbus finds it, minus autolaunch: that
// would start a stray bus no desktop listens on.
QString SessionBusAddress() {
  // A set variable wins outright; the socket in the runtime directory is tried only without it.
  const std::string address = EnvironmentValue("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return QString::fromStdString(address);
  const std::string runtimeDir = EnvironmentValue("XDG_RUNTIME_DIR");
  if (runtimeDir.empty() || !IsSocket(runtimeDir + "/bus")) return {};
  return QStringLiteral("unix:path=") + QString::fromStdString(runtimeDir + "/bus");
}

// Qt keeps connections in a process-wide table by name, and connecting under a name in use returns
// the existing one. A fresh number per object keeps one destructor from closing another object's
// connection; atomic, since objects may be made on several threads.
QString UniqueConnectionName() {
  static std::atomic<unsigned long> counter{0};
  return QStringLiteral("brelo-wallpaper-%1").arg(++counter);
}

QDBusMessage BusDaemonCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"), method);
}

}  // namespace

// Without an address m_bus stays bound to a name nobody has connected, which Qt reports as not
// connected, so Call answers with an error.
SessionBusConnection::SessionBusConnection()
    : m_name(UniqueConnectionName()), m_bus(m_name) {
  const QString address = SessionBusAddress();
  if (!address.isEmpty()) m_bus = QDBusConnection::connectToBus(address, m_name);
}

SessionBusConnection::~SessionBusConnection() { QDBusConnection::disconnectFromBus(m_name); }

bool SessionBusConnection::IsConnected() const { return m_bus.isConnected(); }

QDBusMessage SessionBusConnection::Call(const QDBusMessage& message) {
  if (!IsConnected()) {
    return message.createErrorReply(QDBusError::Disconnected,
                                    QStringLiteral("no session bus"));
  }
  return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
}

// The second question is sent only when nobody owns the name now.
bool SessionBusConnection::ServiceAvailable(const QString& busName) {
  return NameHasOwner(busName) || NameIsActivatable(busName);
}

bool SessionBusConnection::NameHasOwner(const QString& busName) {
  QDBusMessage call = BusDaemonCall(QStringLiteral("NameHasOwner"));
  call << busName;
  const QDBusMessage reply = Call(call);
  // An error reply, such as a timeout, has another type and ends the test before its arguments are
  // read.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().toBool();
}

bool SessionBusConnection::NameIsActivatable(const QString& busName) {
  const QDBusMessage reply = Call(BusDaemonCall(QStringLiteral("ListActivatableNames")));
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().toStringList().contains(busName);
}

}  // namespace host::qt
