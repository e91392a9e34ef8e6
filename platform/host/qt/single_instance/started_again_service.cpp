#include "platform/host/qt/single_instance/started_again_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "platform/host/program_identity.h"
#include "platform/host/qt/single_instance/started_again_request.h"

namespace host::qt {
namespace {

QString ConnectionName() {
  static int counter = 0;
  return QStringLiteral("%1-instance-%2")
      .arg(QString::fromUtf8(Identity().fileName))
      .arg(++counter);
}

}  // namespace

StartedAgainService::StartedAgainService(const QString& busAddress, const QString& busName,
                                         std::function<void()> onStartedAgain)
    : m_connectionName(ConnectionName()),
      m_interface(QString::fromStdString(InstanceInterface())),
      m_bus(m_connectionName),
      m_onStartedAgain(std::move(onStartedAgain)) {
  if (busAddress.isEmpty()) return;
  m_bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
  if (!m_bus.isConnected()) return;
  if (!m_bus.registerVirtualObject(QString::fromStdString(InstanceObjectPath()), this)) return;
  // The bus gives the name to one connection only, so of two starts at the
  // same moment exactly one serves.
  m_serving = m_bus.registerService(busName);
  if (!m_serving) m_takenElsewhere = m_bus.interface()->isServiceRegistered(busName);
}

StartedAgainService::~StartedAgainService() {
  QDBusConnection::disconnectFromBus(m_connectionName);
}

QString StartedAgainService::introspect(const QString&) const {
  return QStringLiteral("  <interface name=\"%1\">\n    <method name=\"%2\"/>\n  </interface>\n")
      .arg(m_interface, QString::fromLatin1(kStartedAgainMethod));
}

bool StartedAgainService::handleMessage(const QDBusMessage& message,
                                        const QDBusConnection& connection) {
  const bool startedAgain = message.type() == QDBusMessage::MethodCallMessage &&
                            (message.interface().isEmpty() || message.interface() == m_interface) &&
                            message.member() == QLatin1String(kStartedAgainMethod) &&
                            message.signature().isEmpty();
  if (!startedAgain) return false;
  // Qt delivers the call on this object's thread, the GUI thread, as it would
  // a slot's; the report comes before the reply.
  if (m_onStartedAgain) m_onStartedAgain();
  connection.send(message.createReply());
  return true;
}

}  // namespace host::qt
