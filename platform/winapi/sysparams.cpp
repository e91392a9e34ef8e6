/*
 * Answers three desktop-settings actions and returns FALSE for the others. Setting the wallpaper
 * goes to the host and then, as the flags ask, to the registry and to a broadcast message; the two
 * queries copy the host's desktop geometry into the caller's record.
 */
#include "platform/winapi/sysparams.h"

#include <cstring>
#include <string>

#include "platform/host/desktop_geometry_host.h"
#include "platform/host/host.h"
#include "platform/winapi/message.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/registry.h"

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kWallpaperValue[] = "Wallpaper";

// Keeps the wallpaper in the user's profile so it holds at the next log-on.
void RecordWallpaper(const char* path) {
  HKEY desktop = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kDesktopKey, &desktop) != ERROR_SUCCESS) {
    return;
  }
  // The size counts the terminating zero, which belongs to a REG_SZ value's stored bytes.
  RegSetValueExA(desktop, kWallpaperValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                 static_cast<DWORD>(std::strlen(path) + 1));
  RegCloseKey(desktop);
}

BOOL SetDeskWallpaper(const char* path, UINT winIni) {
  // A null path or a refusal by the host ends the call here, so the registry never records a
  // wallpaper that was not set.
  if (path == nullptr || !host::Current().SetWallpaper(winapi::HostPathFor(path))) {
    return FALSE;
  }
  if (winIni & SPIF_UPDATEINIFILE) {
    // Keeps the path as the program gave it, not the host's form. It comes before the broadcast,
    // so a receiver that reads the registry finds the new value.
    RecordWallpaper(path);
  }
  if (winIni & SPIF_SENDCHANGE) {
    SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
  }
  return TRUE;
}

BOOL GetAnimation(LPVOID pvParam) {
  auto* info = static_cast<ANIMATIONINFO*>(pvParam);
  // The caller must fill in cbSize beforehand; a mismatch leaves the record untouched.
  if (info == nullptr || info->cbSize != sizeof(ANIMATIONINFO)) return FALSE;
  info->iMinAnimate = host::Current().DesktopGeometry().AnimationsEnabled() ? 1 : 0;
  return TRUE;
}

BOOL GetWorkArea(LPVOID pvParam) {
  auto* rect = static_cast<RECT*>(pvParam);
  if (rect == nullptr) return FALSE;
  const host::ScreenRect area = host::Current().DesktopGeometry().WorkArea();
  *rect = RECT{area.left, area.top, area.right, area.bottom};
  return TRUE;
}

}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT winIni) {
  switch (action) {
    case SPI_SETDESKWALLPAPER:
      return SetDeskWallpaper(static_cast<const char*>(pvParam), winIni);
    case SPI_GETANIMATION:
      return GetAnimation(pvParam);
    case SPI_GETWORKAREA:
      return GetWorkArea(pvParam);
    default:
      return FALSE;
  }
}
