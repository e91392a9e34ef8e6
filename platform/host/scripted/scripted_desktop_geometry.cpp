#include "platform/host/scripted/scripted_desktop_geometry.h"

#include "platform/winapi/window.h"

namespace host {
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

HWND MakeWindow(const char* className, const ScreenRect& rect, HWND parent) {
  RegisterShellClass(className);
  const DWORD style = WS_VISIBLE | (parent != nullptr ? WS_CHILD : WS_POPUP);
  return CreateWindowExA(0, className, "", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

}  // namespace

ScriptedDesktopGeometry::~ScriptedDesktopGeometry() { RemoveTaskbar(); }

void ScriptedDesktopGeometry::DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) {
  m_outlines.push_back({from, to});
}

void ScriptedDesktopGeometry::ShowWindow(const TopLevelWindow& window) {
  m_shown[window.window] = window;
}

void ScriptedDesktopGeometry::HideWindow(std::uintptr_t window) { m_shown.erase(window); }

void ScriptedDesktopGeometry::ActivateWindow(std::uintptr_t window) {
  if (m_shown.contains(window)) m_activations.push_back(window);
}

void ScriptedDesktopGeometry::ForgetWindow(std::uintptr_t window) { m_shown.erase(window); }

void ScriptedDesktopGeometry::CreateTaskbar(const TaskbarLayout& layout) {
  RemoveTaskbar();
  m_taskbar = MakeWindow("Shell_TrayWnd", layout.taskbar, nullptr);
  // Children are visited newest first: make them in the reverse order.
  HWND notify = MakeWindow("TrayNotifyWnd", layout.notificationArea, m_taskbar);
  MakeWindow("ReBarWindow32", layout.taskbar, m_taskbar);
  if (layout.clock) MakeWindow("TrayClockWClass", *layout.clock, notify);
  MakeWindow("ToolbarWindow32", layout.notificationArea, notify);
}

void ScriptedDesktopGeometry::RemoveTaskbar() {
  if (m_taskbar != nullptr) DestroyWindow(m_taskbar);
  m_taskbar = nullptr;
}

}  // namespace host
