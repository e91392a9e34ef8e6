/*
 * Keeps the shown windows in a map by handle, and outlines and activations as lists in call order.
 */
#include "platform/host/scripted/scripted_desktop_geometry.h"

namespace host {

void ScriptedDesktopGeometry::DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) {
  m_outlines.push_back({from, to});
}

void ScriptedDesktopGeometry::ShowWindow(const TopLevelWindow& window) {
  m_shown[window.window] = window;
}

void ScriptedDesktopGeometry::HideWindow(std::uintptr_t window) { m_shown.erase(window); }

void ScriptedDesktopGeometry::ActivateWindow(std::uintptr_t window) {
  // Activating a window that is not shown leaves no record.
  if (m_shown.contains(window)) m_activations.push_back(window);
}

void ScriptedDesktopGeometry::ForgetWindow(std::uintptr_t window) { m_shown.erase(window); }

}  // namespace host
