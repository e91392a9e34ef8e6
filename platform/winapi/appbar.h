// The shell's application bars: only the taskbar's position is asked for.
//
// Threading: user-interface thread.
#pragma once

#include "platform/winapi/types.h"

// Its size field says 36, the size of this layout with 32-bit handles; the
// call takes that or the structure's own size.
struct APPBARDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
};
using PAPPBARDATA = APPBARDATA*;

constexpr DWORD APPBARDATA_SIZE = 36;
static_assert(sizeof(void*) != 4 || sizeof(APPBARDATA) == APPBARDATA_SIZE);

constexpr DWORD ABM_GETTASKBARPOS = 0x00000005;

constexpr UINT ABE_LEFT = 0;
constexpr UINT ABE_TOP = 1;
constexpr UINT ABE_RIGHT = 2;
constexpr UINT ABE_BOTTOM = 3;

// ABM_GETTASKBARPOS: fills rc and uEdge from the panel the desktop reports;
// 0 when it reports none. Other messages answer 0.
UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data);
