// Where windows are, who parents them, which one is active, finding and
// visiting windows, repainting and the caption zoom.
//
// A window's rectangle is kept in screen coordinates, for child windows too:
// The program never moves a window, so nothing has to follow a parent.
//
// Threading: the queries may be called from any thread; the others by the
// thread that owns the window.
#pragma once

#include "platform/winapi/types.h"

struct HRGN__;
using HRGN = HRGN__*;

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_FRAME = 0x0400;

constexpr int IDANI_CAPTION = 3;

BOOL GetWindowRect(HWND window, LPRECT rect);
// Gives `window` a new parent (null: the desktop); the previous parent, or
// null on failure. The window is neither moved nor shown.
HWND SetParent(HWND window, HWND newParent);
// The first top-level window of the class (compared without case) and, when
// given, the title.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Visits every descendant of `parent`, each child followed by its own
// descendants, the newest child first; stops when `visit` returns FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC visit, LPARAM data);
// The calling thread's active window; the previous one, or null.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// A visible top-level frame is painted by the desktop from here on.
BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags);
// The zoom between two rectangles, where the desktop draws one.
BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to);

namespace winapi {
// The rectangle of a new window from its creation numbers: CW_USEDEFAULT
// gives a top-level frame the platform's default place and size, and any
// other window an empty rectangle at the origin.
RECT InitialWindowRect(DWORD style, int x, int y, int width, int height);
}  // namespace winapi
