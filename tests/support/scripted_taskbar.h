// The taskbar windows of the platform's own shell, made in the window table
// for the tests that look for the notification area the way the shell's
// own programs do.
#pragma once

#include <optional>

#include "platform/host/desktop_geometry_host.h"
#include "platform/winapi/types.h"

namespace testing_support {

// Where the taskbar's windows lie.
struct TaskbarLayout {
  host::ScreenRect taskbar;
  host::ScreenRect notificationArea;
  std::optional<host::ScreenRect> clock;  // none: no clock window
};

// Makes the windows "Shell_TrayWnd" > "ReBarWindow32", "TrayNotifyWnd" >
// "ToolbarWindow32", "TrayClockWClass" on the calling thread, visited in that
// order; they go with this object.
class ScriptedTaskbar {
 public:
  explicit ScriptedTaskbar(const TaskbarLayout& layout);
  ~ScriptedTaskbar();
  ScriptedTaskbar(const ScriptedTaskbar&) = delete;
  ScriptedTaskbar& operator=(const ScriptedTaskbar&) = delete;

 private:
  HWND m_taskbar = nullptr;
};

}  // namespace testing_support
