// Desktop events that a host test does not watch: each one is ignored, so a
// test overrides only the events it counts.
#pragma once

#include <cstdint>

#include "platform/host/desktop_events.h"

class IgnoredDesktopEvents : public host::DesktopEvents {
 public:
  void TrayIconUsed(const host::TrayIconKey&, host::TrayGesture) override {}
  void TrayMenuWanted(const host::TrayIconKey&) override {}
  void MenuEntryChosen(std::uintptr_t, unsigned) override {}
  void NotificationAreaAppeared() override {}
  void WorkAreaChanged() override {}
  void CloseRequested(std::uintptr_t) override {}
  void OpenedAgain() override {}
  void SessionEnding() override {}
  void RunPendingWork() override {}
};
