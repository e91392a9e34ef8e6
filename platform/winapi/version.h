// The platform's version queries.
//
// Threading: any thread.
#pragma once

#include "platform/winapi/types.h"

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOA) == 148);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Low byte: major version; next byte: minor version; the top bit is set for
// the non-NT platforms.
DWORD GetVersion();
// Fills the record when its size field says 148; FALSE otherwise.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
