// The test host's desktop geometry: a work area, an optional panel and the
// animation setting; it records the zoom outlines drawn and which real
// windows are shown, hidden and activated.
//
// Threading: user-interface thread only, like the interface it implements.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/host/desktop_geometry_host.h"

namespace host {

struct ZoomOutline {
  ScreenRect from;
  ScreenRect to;
  bool operator==(const ZoomOutline&) const = default;
};

class ScriptedDesktopGeometry : public DesktopGeometryHost {
 public:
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

  const std::vector<ZoomOutline>& ZoomOutlines() const { return m_outlines; }
  // The real windows shown now, with what they were shown as.
  const std::map<std::uintptr_t, TopLevelWindow>& ShownWindows() const { return m_shown; }
  const std::vector<std::uintptr_t>& Activations() const { return m_activations; }

 private:
  std::vector<ZoomOutline> m_outlines;
  std::map<std::uintptr_t, TopLevelWindow> m_shown;
  std::vector<std::uintptr_t> m_activations;
};

}  // namespace host
