// Sending a window into the notification area and bringing it back.
#include <cstring>

#include "platform/winapi/appbar.h"
#include "platform/winapi/window_placement.h"
#include "tray/system_tray.h"

CWnd g_hiddenOwnerWindow;

namespace {

constexpr UINT kRedrawWhole = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;
constexpr int kClassNameLength = 255;
// A clock whose bottom is more than this above the icons' bottom sits above them.
constexpr LONG kClockAboveMargin = 5;
// The corner of the taskbar taken for the icons when only its position is known.
constexpr LONG kTaskbarCornerLength = 100;
constexpr LONG kTaskbarCornerInset = 16;
constexpr LONG kWorkAreaCornerWidth = 150;
constexpr LONG kWorkAreaCornerHeight = 30;

bool WindowsAnimate() {
  // The structure starts zeroed, so if the call fails and leaves it alone, the answer is "no
  // animation".
  ANIMATIONINFO info{};
  info.cbSize = sizeof info;
  SystemParametersInfoA(SPI_GETANIMATION, sizeof info, &info, 0);
  return info.iMinAnimate != 0;
}

void SetStyleBit(HWND window, DWORD bit, bool on) {
  const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(on ? style | bit : style & ~bit));
}

// Narrows the rectangle (LPARAM) to the notification window, then to the
// part beside or below the clock.
BOOL NarrowToIcons(HWND window, LPARAM data) {
  auto* rect = reinterpret_cast<RECT*>(data);
  char className[kClassNameLength] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "TrayNotifyWnd") == 0) {
    GetWindowRect(window, rect);
    // The walk must go on here: the clock lies inside this window and is reached later, and its
    // branch cuts down the rectangle just stored.
    return TRUE;
  }
  if (std::strcmp(className, "TrayClockWClass") == 0) {
    RECT clock{};
    GetWindowRect(window, &clock);
    // With the icons' bottom at 1080, a clock ending at 1060 is above 1075, so the icons start
    // below it at 1060. A clock ending at 1078 stands beside them, and its left edge becomes their
    // right edge.
    if (clock.bottom < rect->bottom - kClockAboveMargin) {
      rect->top = clock.bottom;
    } else {
      rect->right = clock.left;
    }
    // Stops the enumeration, as nothing after the clock may change the result.
    return FALSE;
  }
  return TRUE;
}

bool FromTaskbarWindows(RECT* rect) {
  HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  if (taskbar == nullptr) return false;
  GetWindowRect(taskbar, rect);
  // The rectangle holds the whole taskbar at this point and stays so if neither class name turns
  // up among its descendants.
  EnumChildWindows(taskbar, &NarrowToIcons, reinterpret_cast<LPARAM>(rect));
  return true;
}

bool FromTaskbarPosition(RECT* rect) {
  APPBARDATA taskbar{};
  taskbar.cbSize = APPBARDATA_SIZE;
  if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar)) return false;
  const RECT& rc = taskbar.rc;
  // An upright taskbar has its icons at the bottom end, a level one at the right end. For a level
  // bar from (0, 1040) to (1920, 1080) the result spans 1820 to 1904 across and the bar's full
  // height.
  if (taskbar.uEdge == ABE_LEFT || taskbar.uEdge == ABE_RIGHT) {
    *rect = RECT{rc.left, rc.bottom - kTaskbarCornerLength, rc.right,
                 rc.bottom - kTaskbarCornerInset};
  } else {
    *rect = RECT{rc.right - kTaskbarCornerLength, rc.top, rc.right - kTaskbarCornerInset,
                 rc.bottom};
  }
  return true;
}

void FromWorkArea(RECT* rect) {
  // A work area ending at (1920, 1040) gives the rectangle (1770, 1010) to (1920, 1040).
  SystemParametersInfoA(SPI_GETWORKAREA, 0, rect, 0);
  rect->left = rect->right - kWorkAreaCornerWidth;
  rect->top = rect->bottom - kWorkAreaCornerHeight;
}

}  // namespace

void CSystemTray::LocateTrayArea(RECT* rect) {
  if (FromTaskbarWindows(rect)) return;
  if (FromTaskbarPosition(rect)) return;
  FromWorkArea(rect);
}

bool CSystemTray::ParkUnderHiddenOwner(CWnd* window) {
  LPCSTR plainClass = AfxRegisterWndClass(0);
  // The owner is made once and shared by all parked windows; IsWindow also notices when its window
  // has been destroyed, and then it is made again.
  if (!::IsWindow(g_hiddenOwnerWindow.GetSafeHwnd()) &&
      !g_hiddenOwnerWindow.CreateEx(0, plainClass, "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr)) {
    // Leaves before SetParent, so the window keeps its old parent. SendWindowToTray does not look
    // at this result and hides the window either way.
    return false;
  }
  ::SetParent(window->GetSafeHwnd(), g_hiddenOwnerWindow.GetSafeHwnd());
  return true;
}

void CSystemTray::SendWindowToTray(CWnd* window) {
  HWND handle = window->GetSafeHwnd();
  if (WindowsAnimate()) {
    RECT from{};
    RECT to{};
    GetWindowRect(handle, &from);
    LocateTrayArea(&to);
    DrawAnimatedRects(handle, IDANI_CAPTION, &from, &to);
  }
  ParkUnderHiddenOwner(window);
  // In place: no move, no show message, no repaint.
  SetStyleBit(handle, WS_VISIBLE, false);
}

void CSystemTray::BringWindowFromTray(CWnd* window) {
  HWND handle = window->GetSafeHwnd();
  if (WindowsAnimate()) {
    RECT from{};
    RECT to{};
    GetWindowRect(handle, &to);
    LocateTrayArea(&from);
    ::SetParent(handle, nullptr);
    DrawAnimatedRects(handle, IDANI_CAPTION, &from, &to);
  } else {
    ::SetParent(handle, nullptr);
  }
  // Setting the bit directly makes Windows paint nothing, so the redraw that follows has to cover
  // frame, background and children at once.
  SetStyleBit(handle, WS_VISIBLE, true);
  RedrawWindow(handle, nullptr, nullptr, kRedrawWhole);
  // Activation goes to the hidden owner first, if there is one, so the next call moves it to the
  // window from elsewhere even if the window was active already.
  if (::IsWindow(g_hiddenOwnerWindow.GetSafeHwnd())) {
    ::SetActiveWindow(g_hiddenOwnerWindow.GetSafeHwnd());
  }
  ::SetActiveWindow(handle);
  ::SetForegroundWindow(handle);
}
