/*
 * Answers both version queries from what the host's tray reports at the time of the call, so
 * nothing is cached here.
 */
#include "platform/winapi/version.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/tray_host.h"

DWORD GetVersion() {
  const host::ShellVersion version = host::Current().Tray().Version();
  // NT version 5.1 build 2600 packs to 0x0A280105. Other platforms get only the top bit in the
  // upper half, without a build number.
  DWORD packed = (version.major & 0xFF) | ((version.minor & 0xFF) << 8);
  if (version.platformId == VER_PLATFORM_WIN32_NT) {
    packed |= (version.build & 0x7FFF) << 16;
  } else {
    packed |= 0x80000000u;
  }
  return packed;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
  const host::ShellVersion version = host::Current().Tray().Version();
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = version.platformId;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}
