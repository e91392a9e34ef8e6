#include "platform/host/qt/single_instance/started_again_service.h"

#include <QDBusConnectionInterface>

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
  if (!m_bus.registerObject(QString::fromLatin1(kInstanceObjectPath), this,
                           QDBusConnection::ExportScriptableSlots)) {
    return;
  }
  // The bus gives the name to one connection only, so of two starts at the
  // same moment exactly one serves.
  m_serving = m_bus.registerService(busName);
  if (!m_serving) m_takenElsewhere = m_bus.interface()->isServiceRegistered(busName);
}

StartedAgainService::~StartedAgainService() {
  QDBusConnection::disconnectFromBus(m_connectionName);
}

void StartedAgainService::StartedAgain() {
  if (m_onStartedAgain) m_onStartedAgain();
}

}  // namespace host::qt
