// A test fixture piece: installs a scripted host for the test's lifetime and
// makes the test's thread wait through it, as the user-interface thread does.
#pragma once

#include "platform/host/scripted/scripted_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"

namespace testing_support {

class ScriptedDesktop {
 public:
  ScriptedDesktop() {
    host::Install(&desktop);
    winapi::WaitThroughHostOnThisThread();
  }
  ~ScriptedDesktop() {
    // Leave nothing queued for the next test on this thread.
    winapi::PumpPendingMessages();
    host::Install(nullptr);
  }
  ScriptedDesktop(const ScriptedDesktop&) = delete;
  ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

  host::ScriptedHost desktop{winapi::PlatformDesktopEvents()};
};

}  // namespace testing_support
