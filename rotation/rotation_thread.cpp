#include "rotation/rotation_thread.h"

#include <algorithm>
#include <random>
#include <string>

#include "app/shared_settings.h"
#include "platform/afx/afx_msgbox.h"
#include "platform/winapi/sync.h"
#include "platform/winapi/sysparams.h"
#include "rotation/wallpaper_bitmap.h"
#include "rotation/image_file_list.h"
#include "rotation/image_library.h"

namespace {

constexpr char kTriesExhaustedMessage[] = "Hmm...couldn't set the wallpaper after 10 tries!";
constexpr std::uint64_t kMillisecondsPerMinute = 60000;
// The longest piece one wait can carry: INFINITE itself would never time out.
constexpr std::uint64_t kLongestWaitPiece = INFINITE - 1;

// One try: a fresh random choice, its conversion, the wallpaper call. A picture
// the library cannot read or the bitmap it cannot write fails the try.
bool TryRandomEntry(const ImageFileList& list) {
  const std::string& chosen = list.GetAt(PickEntryIndex(GetTickCount(), list.GetCount()));
  if (!ConvertToWallpaperBitmap(chosen)) {
    return false;
  }
  std::string bitmapPath = WallpaperBitmapPath;
  return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, bitmapPath.data(),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) == 1;
}

}  // namespace

std::size_t PickEntryIndex(DWORD seed, std::size_t count) {
  std::mt19937 generator(seed);
  return static_cast<std::size_t>(static_cast<std::uint64_t>(generator()) % count);
}

void SetRandomWallpaper(const ImageFileList& list) {
  if (list.GetCount() == 0) {
    return;
  }
  for (int tries = 0; tries < kMaxWallpaperTries; ++tries) {
    if (TryRandomEntry(list)) {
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
  // icon docks without waiting for its configuration to load.
  InitializeImageLibrary(nullptr);
  for (;;) {
    ImageFileList list;
    SetRandomWallpaper(list);
    WaitForNextPass();
  }
}
