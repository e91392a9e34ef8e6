/*
 * Builds a small tree of shell windows from a layout's rectangles, each with default behaviour
 * only. The top window comes first because the others need it, or its notification child, as their
 * parent. Only the top handle is kept, since destroying that window destroys its descendants too.
 */
#include "tests/support/scripted_taskbar.h"

#include "platform/winapi/window.h"

namespace testing_support {
namespace {

LRESULT ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterShellClass(const char* name) {
  WNDCLASSA info{};
  info.lpfnWndProc = &ShellWindowProc;
  info.lpszClassName = name;
  RegisterClassA(&info);  // fails harmlessly when a test registered it before
}

HWND MakeWindow(const char* className, const host::ScreenRect& rect, HWND parent) {
  RegisterShellClass(className);
  const DWORD style = WS_VISIBLE | (parent != nullptr ? WS_CHILD : WS_POPUP);
  // The layout gives edges, the call wants sizes: left 10 and right 110 make a width of 100.
  return CreateWindowExA(0, className, "", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

}  // namespace

ScriptedTaskbar::ScriptedTaskbar(const TaskbarLayout& layout) {
  m_taskbar = MakeWindow("Shell_TrayWnd", layout.taskbar, nullptr);
  // Children are visited newest first: make them in the reverse order.
  HWND notify = MakeWindow("TrayNotifyWnd", layout.notificationArea, m_taskbar);
  MakeWindow("ReBarWindow32", layout.taskbar, m_taskbar);
  // Made before the toolbar, so that the toolbar is visited first.
  if (layout.clock) MakeWindow("TrayClockWClass", *layout.clock, notify);
  MakeWindow("ToolbarWindow32", layout.notificationArea, notify);
}

ScriptedTaskbar::~ScriptedTaskbar() {
  if (m_taskbar != nullptr) DestroyWindow(m_taskbar);
}

}  // namespace testing_support
