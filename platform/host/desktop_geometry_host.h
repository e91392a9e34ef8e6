// The desktop's geometry as the host offers it: the screen's available area,
// the panel that holds the notification area, the animation setting, the
// zoom outline of a window going into the notification area or coming back,
// and the real top-level windows that stand for the program's visible frames.
//
// The platform stand-in's window table stays the truth about the program's
// windows; a real window only follows it, when the stand-in says so.
//
// Threading: user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Screen pixels; right and bottom lie just outside.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

enum class ScreenEdge { Left, Top, Right, Bottom };

// A panel (dock) along one edge of the screen.
struct PanelPlacement {
  ScreenRect rect;
  ScreenEdge edge = ScreenEdge::Bottom;
};

// A top-level window of the program that a person should see.
struct TopLevelWindow {
  std::uintptr_t window = 0;
  std::string title;
  ScreenRect rect;
};

class DesktopGeometryHost {
 public:
  virtual ~DesktopGeometryHost() = default;

  // The screen's area without the panels.
  virtual ScreenRect WorkArea() = 0;
  // The panel the notification area is likely on; none when the desktop
  // tells of no panel.
  virtual std::optional<PanelPlacement> TaskbarPanel() = 0;
  // The desktop wants windows animated (true where it has no such setting).
  virtual bool AnimationsEnabled() = 0;
  // A brief outline moving from `from` to `to`; returns at once.
  virtual void DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) = 0;

  // Shows (making it first if needed) the real window standing for `window`.
  virtual void ShowWindow(const TopLevelWindow& window) = 0;
  virtual void HideWindow(std::uintptr_t window) = 0;
  // Raises and activates the real window, if it is shown.
  virtual void ActivateWindow(std::uintptr_t window) = 0;
  // The program's window is gone: so goes the real one.
  virtual void ForgetWindow(std::uintptr_t window) = 0;
};

}  // namespace host
