// Desktop settings.
//
// Threading: any thread; SPI_SETDESKWALLPAPER is made by the rotation worker.
#pragma once

#include "platform/winapi/types.h"

constexpr UINT SPI_SETDESKWALLPAPER = 0x0014;
constexpr UINT SPI_SETWORKAREA = 0x002F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETANIMATION = 0x0048;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;

// SPI_GETANIMATION's record; its size field says 8.
struct ANIMATIONINFO {
  UINT cbSize;
  int iMinAnimate;
};

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
