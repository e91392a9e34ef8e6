// One running program per user and display. The first start holds a lock in the user's
// runtime folder for as long as it runs and takes requests on the session
// bus; a later start asks it to open the program again and then ends.
//
// Threading: Claim on the main thread before the Qt host exists;
// ServeLaterStarts on the GUI thread once it does.
#pragma once

#include <memory>
#include <optional>

#include "platform/host/desktop_events.h"
#include "platform/host/qt/single_instance/instance_key.h"
#include "platform/host/qt/single_instance/instance_lock.h"

namespace host::qt {

class StartedAgainService;

class SingleInstance {
 public:
  // Makes this process the session's running program. Empty when another one already
  // runs here; that one has then been told of this start where the session
  // bus allowed. When the lock cannot be used at all, this process runs:
  // a second icon is better than none.
  static std::optional<SingleInstance> Claim(const InstanceKey& key = InstanceKeyOfThisSession());

  SingleInstance(SingleInstance&&) noexcept;
  ~SingleInstance();

  // Takes the requests of later starts and reports each to `events` as the
  // program opened again (on the GUI thread). `events` outlives this object.
  void ServeLaterStarts(DesktopEvents& events);
  // True once later starts can reach this one over the session bus.
  bool ServesLaterStarts() const;

 private:
  SingleInstance(InstanceKey key, InstanceLock lock);

  InstanceKey m_key;
  InstanceLock m_lock;
  std::unique_ptr<StartedAgainService> m_service;
};

}  // namespace host::qt
