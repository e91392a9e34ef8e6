#include "platform/host/qt/single_instance/started_again_service.h"

#include "platform/host/qt/single_instance/started_again_request.h"

namespace host::qt {
namespace {

QString ConnectionName() {
  static int counter = 0;
  return QStringLiteral("brelo-instance-%1").arg(++counter);
}

}  // namespace

StartedAgainService::StartedAgainService(const QString& busAddress, const QString& busName,
                                         std::function<void()> onStartedAgain)
    : m_connectionName(ConnectionName()),
      m_bus(m_connectionName),
      m_onStartedAgain(std::move(onStartedAgain)) {
  if (busAddress.isEmpty()) return;
  m_bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
  if (!m_bus.isConnected()) return;
  m_serving = m_bus.registerObject(QString::fromLatin1(kInstanceObjectPath), this,
                                   QDBusConnection::ExportScriptableSlots) &&
              m_bus.registerService(busName);
}

StartedAgainService::~StartedAgainService() {
  QDBusConnection::disconnectFromBus(m_connectionName);
}

void StartedAgainService::StartedAgain() {
  if (m_onStartedAgain) m_onStartedAgain();
}

}  // namespace host::qt
