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

void SingleInstance::ServeLaterStarts(DesktopEvents& events) {
  m_service = std::make_unique<StartedAgainService>(
      QString::fromStdString(SessionBusAddressOfThisSession()),
      QString::fromStdString(m_key.busName), [&events] { events.OpenedAgain(); });
}

bool SingleInstance::ServesLaterStarts() const {
  return m_service != nullptr && m_service->IsServing();
}

}  // namespace host::qt
