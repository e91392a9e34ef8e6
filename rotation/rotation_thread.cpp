#include "rotation/rotation_thread.h"

#include <algorithm>
#include <string>

#include "platform/afx/afx_msgbox.h"
#include "platform/winapi/sync.h"
#include "platform/winapi/sysparams.h"
#include "rotation/idle_memory.h"
#include "rotation/image_file_list.h"
#include "rotation/picture_converter.h"
#include "rotation/shared_settings.h"
#include "rotation/try_order.h"
#include "rotation/wallpaper_bitmap.h"

namespace {

constexpr char kTriesExhaustedMessage[] = "Hmm...couldn't set the wallpaper after 10 tries!";
constexpr std::uint64_t kMillisecondsPerMinute = 60000;
// The longest piece one wait can carry: INFINITE itself would never time out.
constexpr std::uint64_t kLongestWaitPiece = INFINITE - 1;

// One try: its conversion and the wallpaper call. A picture the library cannot
// read or the bitmap it cannot write fails the try.
bool TryEntry(const std::string& chosen) {
  // Another display's Brelo shares the bitmap: its conversion must not land
  // between this one and its hand-over.
  const WallpaperChangeLock changing = LockWallpaperChange();
  const std::ifstream shownBitmap = HoldWallpaperBitmap();  // freed after the hand-over
  if (!ConvertToWallpaperBitmap(chosen)) {
    return false;
  }
  std::string bitmapPath = WallpaperBitmapPath;
  const bool shown = SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, bitmapPath.data(),
                                           SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) == 1;
  MakeWallpaperBitmapDurable();
  return shown;
}

// Anything a try throws (memory running out, the desktop's call failing in an
// unforeseen way) fails that try only; the worker goes on.
bool TryEntrySurvivingExceptions(const std::string& chosen) {
  try {
    return TryEntry(chosen);
  } catch (...) {
    return false;
  }
}

// Builds the list, tries it, and lets the list go before the worker waits.
void RunOnePass() {
  try {
    ImageFileList list;
    SetRandomWallpaper(list);
  } catch (...) {
    // A pass that could not even be built (memory ran out in the scan) or
    // whose message box failed ends here; the next one comes after the wait.
  }
  ReturnFreeMemoryToSystem();
}

}  // namespace

void SetRandomWallpaper(const ImageFileList& list) {
  if (list.GetCount() == 0) {
    return;
  }
  TryOrder order(GetTickCount(), list.GetCount());
  for (int tries = 0; tries < kMaxWallpaperTries; ++tries) {
    if (TryEntrySurvivingExceptions(list.GetAt(order.Next()))) {
      return;
    }
  }
  AfxMessageBox(kTriesExhaustedMessage, MB_OK);
}

std::optional<std::uint64_t> WaitMillisecondsFor(LONG minutes) {
  if (minutes < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(minutes) * kMillisecondsPerMinute;
}

void WaitForNextPass() {
  std::optional<std::uint64_t> total = WaitMillisecondsFor(g_rotateMinutes.load());
  if (!total) {
    WaitForSingleObject(g_settingsChanged, INFINITE);
    return;
  }
  std::uint64_t left = *total;
  do {
    const DWORD piece = static_cast<DWORD>(std::min(left, kLongestWaitPiece));
    if (WaitForSingleObject(g_settingsChanged, piece) != WAIT_TIMEOUT) {
      return;
    }
    left -= piece;
  } while (left > 0);
}

UINT RotationThreadProc(LPVOID) {
  // Here rather than before the icon: nothing else uses the library, and the
  // icon docks without waiting for it to load. Without it every try fails.
  StartPictureConverter();
  RemoveLeftoverBitmaps();
  for (;;) {
    RunOnePass();
    WaitForNextPass();
  }
}
