#include "platform/host/qt/single_instance/single_instance.h"

#include "platform/host/qt/session_bus_address.h"
#include "platform/host/qt/single_instance/started_again_request.h"
#include "platform/host/qt/single_instance/started_again_service.h"

namespace host::qt {

std::optional<SingleInstance> SingleInstance::Claim(const InstanceKey& key) {
  InstanceLock lock(key.lockPath);
  if (lock.state() == InstanceLock::State::HeldElsewhere) {
    TellRunningInstanceItWasStartedAgain(SessionBusAddressOfThisSession(), key.busName);
    return std::nullopt;
  }
  return SingleInstance(key, std::move(lock));
}

SingleInstance::SingleInstance(InstanceKey key, InstanceLock lock)
    : m_key(std::move(key)), m_lock(std::move(lock)) {}

SingleInstance::SingleInstance(SingleInstance&&) noexcept = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::ServeLaterStarts(DesktopEvents& events) {
  const std::string busAddress = SessionBusAddressOfThisSession();
  m_service = std::make_unique<StartedAgainService>(
      QString::fromStdString(busAddress), QString::fromStdString(m_key.busName),
      [&events] { events.OpenedAgain(); });
  if (!m_service->IsTakenElsewhere()) return true;
  // Another copy runs here though the lock did not say so. One that does not
  // answer is gone or hung: this one runs rather than leave the user with none.
  return !TellRunningInstanceItWasStartedAgain(busAddress, m_key.busName);
}

bool SingleInstance::ServesLaterStarts() const {
  return m_service != nullptr && m_service->IsServing();
}

}  // namespace host::qt
