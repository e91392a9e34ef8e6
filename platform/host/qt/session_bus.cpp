/*
 * Opens a private session-bus connection, makes blocking calls on it and asks the bus daemon
 * whether a service can be reached. The constructor picks a fresh connection name and connects;
 * the destructor drops that name. The name queries go through Call, which turns a missing
 * connection into an ordinary error reply, so they answer false instead of failing in a way of
 * their own.
 */
#include "platform/host/qt/session_bus.h"

#include <atomic>
#include <string>

#include <QStringList>
#include <QVariant>

#include "platform/host/program_identity.h"
#include "platform/host/qt/session_bus_address.h"

namespace host::qt {
namespace {

// Long enough for a busy desktop shell, short enough that the worker goes on.
constexpr int kCallTimeoutMs = 15000;

// The session's own bus, never an autolaunched stray one.
QString SessionBusAddress() {
  return QString::fromStdString(SessionBusAddressOfThisSession());
}

// Qt keeps connections by name and hands back the existing one when a name is reused, so two live
// objects must not share a name. The atomic counter keeps names distinct across threads: the first
// ends in "-wallpaper-1", the next in "-wallpaper-2".
QString UniqueConnectionName() {
  static std::atomic<unsigned long> counter{0};
  return QStringLiteral("%1-wallpaper-%2")
      .arg(QString::fromUtf8(Identity().fileName))
      .arg(++counter);
}

QDBusMessage BusDaemonCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("/org/freedesktop/DBus"),
                                        QStringLiteral("org.freedesktop.DBus"), method);
}

}  // namespace

SessionBusConnection::SessionBusConnection()
    : m_name(UniqueConnectionName()), m_bus(m_name) {
  const QString address = SessionBusAddress();
  // With no address, m_bus stays the unconnected object made from the unused name, and IsConnected
  // reports false.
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

bool SessionBusConnection::ServiceAvailable(const QString& busName) {
  return NameHasOwner(busName) || NameIsActivatable(busName);
}

bool SessionBusConnection::NameHasOwner(const QString& busName) {
  QDBusMessage call = BusDaemonCall(QStringLiteral("NameHasOwner"));
  call << busName;
  const QDBusMessage reply = Call(call);
  // An error reply, a time-out and an empty argument list all count as "no owner".
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().toBool();
}

bool SessionBusConnection::NameIsActivatable(const QString& busName) {
  const QDBusMessage reply = Call(BusDaemonCall(QStringLiteral("ListActivatableNames")));
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().toStringList().contains(busName);
}

}  // namespace host::qt
