/*
 * Works out where new windows go and handles parents, searching, the active window and repainting.
 * Positions and parents live in the window table's records, while the active window is remembered
 * per thread. Activation and repainting go through the mirror, and only the zoom outline is sent
 * to the host directly from here.
 */
#include "platform/winapi/window_placement.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/host/desktop_geometry_host.h"
#include "platform/host/host.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_mirror.h"
#include "platform/winapi/window_table.h"

namespace {

// The platform's cascade start and a modest frame size.
constexpr RECT kDefaultFrame{100, 100, 740, 580};

// Not cleared when the window is destroyed, which is why GetActiveWindow checks it first.
thread_local HWND t_activeWindow = nullptr;

// Names that differ only in case match; the form of std::equal with both ends also rejects
// different lengths. The casts matter because tolower is undefined for negative char values.
bool SameClass(const std::string& a, const char* b) {
  const std::string other = b;
  return std::equal(a.begin(), a.end(), other.begin(), other.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Depth first: a child, then its descendants, then the next child.
bool VisitBelow(HWND parent, WNDENUMPROC visit, LPARAM data) {
  for (HWND child : winapi::WindowsBelow(parent)) {
    auto record = winapi::FindWindowRecord(child);
    // The record may be gone by now, since an earlier `visit` call can destroy windows.
    if (!record || (record->style & WS_CHILD) == 0) continue;  // owned, not a child
    if (!visit(child, data)) return false;
    // A false from any depth ends the whole walk, not just this branch.
    if (!VisitBelow(child, visit, data)) return false;
  }
  return true;
}

}  // namespace

namespace winapi {

// CW_USEDEFAULT in x also replaces y, and in width also height, whatever those hold. A frame with
// x defaulted and size 300 by 200 gets {100, 100, 400, 300}; with the width defaulted it is 640 by
// 480. Children and popups get 0 instead.
RECT InitialWindowRect(DWORD style, int x, int y, int width, int height) {
  const bool frame = (style & (WS_CHILD | WS_POPUP)) == 0;
  RECT rect{x, y, 0, 0};
  if (x == CW_USEDEFAULT) {
    rect.left = frame ? kDefaultFrame.left : 0;
    rect.top = frame ? kDefaultFrame.top : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = frame ? kDefaultFrame.right - kDefaultFrame.left : 0;
    height = frame ? kDefaultFrame.bottom - kDefaultFrame.top : 0;
  }
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
  return rect;
}

}  // namespace winapi

BOOL GetWindowRect(HWND window, LPRECT rect) {
  auto record = winapi::FindWindowRecord(window);
  if (!record || rect == nullptr) return FALSE;
  *rect = record->rect;
  return TRUE;
}

// Changes the parent alone: style and rectangle stay as they were. Null means failure, but also
// that the window had no parent before.
HWND SetParent(HWND window, HWND newParent) {
  if (!IsWindow(window) || (newParent != nullptr && !IsWindow(newParent))) return nullptr;
  HWND previous = nullptr;
  winapi::UpdateWindowRecord(window, [&](winapi::WindowRecord& record) {
    previous = record.parent;
    record.parent = newParent;
  });
  return previous;
}

// A null argument matches anything. The class is compared without regard to case but the title
// exactly, and the first match in the order of TopLevelWindows wins.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  for (HWND window : winapi::TopLevelWindows()) {
    auto record = winapi::FindWindowRecord(window);
    if (!record) continue;
    if (className != nullptr && !SameClass(record->className, className)) continue;
    if (windowName != nullptr && record->title != windowName) continue;
    return window;
  }
  return nullptr;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC visit, LPARAM data) {
  if (visit == nullptr || !IsWindow(parent)) return FALSE;
  // The result is dropped, so the caller gets TRUE even when `visit` stopped the walk early.
  VisitBelow(parent, visit, data);
  return TRUE;
}

HWND SetActiveWindow(HWND window) {
  if (!IsWindow(window)) return nullptr;
  HWND previous = t_activeWindow;
  t_activeWindow = window;
  // Does nothing for a hidden or child window, which still becomes this thread's active window.
  winapi::MirrorActivate(window);
  return previous;
}

HWND GetActiveWindow() { return IsWindow(t_activeWindow) ? t_activeWindow : nullptr; }

// The rectangle, region and flags are ignored: the whole frame is shown again with its current
// title and place.
BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT) {
  if (!IsWindow(window)) return FALSE;
  winapi::MirrorRepaint(window);
  return TRUE;
}

BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to) {
  // Only the caption animation is drawn; for another kind the call fails before the host is asked.
  if (animation != IDANI_CAPTION || from == nullptr || to == nullptr || !IsWindow(window)) {
    return FALSE;
  }
  host::Current().DesktopGeometry().DrawZoomOutline({from->left, from->top, from->right, from->bottom},
                                                    {to->left, to->top, to->right, to->bottom});
  return TRUE;
}
