// One running program per user and display. The first start holds a lock in the user's
// runtime folder for as long as it runs and takes requests on the session
// bus; a later start asks it to open the program again and then ends. Where
// the lock cannot be made (a read-only runtime folder), the session bus name
// decides: whoever owns it runs.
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
  // Makes this process the session's running program as far as the lock can
  // tell. Empty when another one holds the lock; that one has then been told
  // of this start where the session bus allowed. When the lock cannot be used
  // at all, ServeLaterStarts decides by the bus name; without a session bus
  // this process runs: a second icon is better than none.
  static std::optional<SingleInstance> Claim(const InstanceKey& key = InstanceKeyOfThisSession());

  SingleInstance(SingleInstance&&) noexcept;
  ~SingleInstance();

  // Takes the requests of later starts and reports each to `events` as the
  // program opened again (on the GUI thread). `events` outlives this object.
  // False when another copy of this session owns the bus name and has been
  // told of this start: this process then ends.
  bool ServeLaterStarts(DesktopEvents& events);
  // True once later starts can reach this one over the session bus.
  bool ServesLaterStarts() const;

 private:
  SingleInstance(InstanceKey key, InstanceLock lock);

  InstanceKey m_key;
  InstanceLock m_lock;
  std::unique_ptr<StartedAgainService> m_service;
};

}  // namespace host::qt
