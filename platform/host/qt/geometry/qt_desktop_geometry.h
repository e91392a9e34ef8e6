// The desktop's geometry on the real desktop: Qt's screens for the work area,
// X11 struts for the panels, GNOME's animation setting where it is installed,
// a zoom outline widget, and a real window for each shown frame.
//
// Threading: Qt's GUI thread, which is the program's user-interface thread.
#pragma once

#include <map>
#include <memory>

#include "platform/host/desktop_geometry_host.h"
#include "platform/host/qt/geometry/frame_window.h"
#include "platform/host/qt/geometry/zoom_outline.h"

namespace host::qt {

class QtDesktopGeometry : public DesktopGeometryHost {
 public:
  explicit QtDesktopGeometry(DesktopEvents& events);
  ~QtDesktopGeometry() override;

  ScreenRect WorkArea() override;
  std::optional<PanelPlacement> TaskbarPanel() override;
  bool AnimationsEnabled() override;
  void DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) override;
  void ShowWindow(const TopLevelWindow& window) override;
  void HideWindow(std::uintptr_t window) override;
  void ActivateWindow(std::uintptr_t window) override;
  void ForgetWindow(std::uintptr_t window) override;

  // The real window of a frame, or null; for tests.
  QWidget* RealWindowOf(std::uintptr_t window) const;

 private:
  DesktopEvents& m_events;
  std::unique_ptr<ZoomOutline> m_outline;
  std::map<std::uintptr_t, std::unique_ptr<FrameWindow>> m_windows;
};

}  // namespace host::qt
