// The shell's notification area: Shell_NotifyIconA and its record.
//
// Threading: user-interface thread (the thread that owns the icon's window).
#pragma once

#include <cstddef>
#include <optional>

#include "platform/host/tray_host.h"

#include "platform/winapi/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};

// The notify-icon record, 8-bit text form. Its size field always says 508,
// the size of this layout with 32-bit handles; with 64-bit handles the
// structure itself is larger (pointer alignment), and Shell_NotifyIconA
// accepts either number as this form's size.
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
using PNOTIFYICONDATAA = NOTIFYICONDATAA*;
using NOTIFYICONDATA = NOTIFYICONDATAA;

constexpr DWORD NOTIFYICONDATAA_SIZE = 508;

namespace winapi::layout {
constexpr bool kHandles32 = sizeof(void*) == 4;
constexpr std::size_t Either(std::size_t with32BitHandles, std::size_t with64BitHandles) {
  return kHandles32 ? with32BitHandles : with64BitHandles;
}
}  // namespace winapi::layout

static_assert(offsetof(NOTIFYICONDATAA, cbSize) == 0);
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == winapi::layout::Either(4, 8));
static_assert(offsetof(NOTIFYICONDATAA, uID) == winapi::layout::Either(8, 16));
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == winapi::layout::Either(12, 20));
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == winapi::layout::Either(16, 24));
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == winapi::layout::Either(20, 32));
static_assert(offsetof(NOTIFYICONDATAA, szTip) == winapi::layout::Either(24, 40));
static_assert(offsetof(NOTIFYICONDATAA, dwState) == winapi::layout::Either(152, 168));
static_assert(offsetof(NOTIFYICONDATAA, dwStateMask) == winapi::layout::Either(156, 172));
static_assert(offsetof(NOTIFYICONDATAA, szInfo) == winapi::layout::Either(160, 176));
static_assert(offsetof(NOTIFYICONDATAA, uTimeout) == winapi::layout::Either(416, 432));
static_assert(offsetof(NOTIFYICONDATAA, uVersion) == offsetof(NOTIFYICONDATAA, uTimeout));
static_assert(offsetof(NOTIFYICONDATAA, szInfoTitle) == winapi::layout::Either(420, 436));
static_assert(offsetof(NOTIFYICONDATAA, dwInfoFlags) == winapi::layout::Either(484, 500));
static_assert(offsetof(NOTIFYICONDATAA, guidItem) == winapi::layout::Either(488, 504));
static_assert(offsetof(NOTIFYICONDATAA, hBalloonIcon) == winapi::layout::Either(504, 520));
static_assert(sizeof(NOTIFYICONDATAA) == winapi::layout::Either(NOTIFYICONDATAA_SIZE, 528));

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr DWORD NIM_SETFOCUS = 3;

constexpr UINT NIF_MESSAGE = 0x01;
constexpr UINT NIF_ICON = 0x02;
constexpr UINT NIF_TIP = 0x04;
constexpr UINT NIF_STATE = 0x08;
constexpr UINT NIF_INFO = 0x10;

constexpr DWORD NIS_HIDDEN = 0x01;

constexpr DWORD NIIF_NONE = 0;
constexpr DWORD NIIF_INFO = 1;
constexpr DWORD NIIF_WARNING = 2;
constexpr DWORD NIIF_ERROR = 3;

// Adds, changes, deletes or focuses the icon (hWnd, uID) as the record says;
// non-zero on success. A record whose size field is not this form's fails.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);

namespace winapi {
// The callback message of an icon the shell holds; none for an unknown icon
// or one added without NIF_MESSAGE.
std::optional<UINT> TrayCallbackMessage(const host::TrayIconKey& key);
// The icon added last that the shell still holds.
std::optional<host::TrayIconKey> NewestTrayIcon();
}  // namespace winapi
