// Common controls.
//
// Threading: user-interface thread.
#pragma once

#include "platform/winapi/types.h"

constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};

// The controls the program's dialogs use are always there; the call checks its record.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
