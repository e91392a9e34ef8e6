// The test host's desktop geometry: a work area, an optional panel, the
// animation setting and, on request, a taskbar window tree of the platform's
// own shell in the window table; it records the zoom outlines drawn and
// which real windows are shown, hidden and activated.
//
// Threading: user-interface thread only, like the interface it implements.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/host/desktop_geometry_host.h"
#include "platform/winapi/types.h"

namespace host {

struct ZoomOutline {
  ScreenRect from;
  ScreenRect to;
  bool operator==(const ZoomOutline&) const = default;
};

// Where the taskbar's windows lie, for CreateTaskbar.
struct TaskbarLayout {
  ScreenRect taskbar;
  ScreenRect notificationArea;
  std::optional<ScreenRect> clock;  // none: no clock window
};

class ScriptedDesktopGeometry : public DesktopGeometryHost {
 public:
  ScriptedDesktopGeometry() = default;
  ~ScriptedDesktopGeometry() override;
  ScriptedDesktopGeometry(const ScriptedDesktopGeometry&) = delete;
  ScriptedDesktopGeometry& operator=(const ScriptedDesktopGeometry&) = delete;

  ScreenRect workArea{0, 0, 1280, 994};
  std::optional<PanelPlacement> panel;
  bool animations = true;

  ScreenRect WorkArea() override { return workArea; }
  std::optional<PanelPlacement> TaskbarPanel() override { return panel; }
  bool AnimationsEnabled() override { return animations; }
  void DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) override;
  void ShowWindow(const TopLevelWindow& window) override;
  void HideWindow(std::uintptr_t window) override;
  void ActivateWindow(std::uintptr_t window) override;
  void ForgetWindow(std::uintptr_t window) override;

  // Makes the windows "Shell_TrayWnd" > "ReBarWindow32", "TrayNotifyWnd" >
  // "ToolbarWindow32", "TrayClockWClass" on the calling thread, visited in
  // that order; they go with this object or with RemoveTaskbar.
  void CreateTaskbar(const TaskbarLayout& layout);
  void RemoveTaskbar();

  const std::vector<ZoomOutline>& ZoomOutlines() const { return m_outlines; }
  // The real windows shown now, with what they were shown as.
  const std::map<std::uintptr_t, TopLevelWindow>& ShownWindows() const { return m_shown; }
  const std::vector<std::uintptr_t>& Activations() const { return m_activations; }

 private:
  std::vector<ZoomOutline> m_outlines;
  std::map<std::uintptr_t, TopLevelWindow> m_shown;
  std::vector<std::uintptr_t> m_activations;
  HWND m_taskbar = nullptr;
};

}  // namespace host
