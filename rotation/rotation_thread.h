// The rotation worker: scans the image directory, picks a picture at random,
// makes it the wallpaper, waits, and again, for as long as the process runs.
//
// Threading: RotationThreadProc runs on its own thread, started once at
// start-up after g_settingsChanged exists; the other functions are its steps
// and run on that thread (tests call them directly).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/winapi/types.h"

class ImageFileList;

// The worker thread's function; never returns. `parameter` is not used.
// It first removes what a run cut short left of its bitmap, then runs passes;
// each pass's list and memory are let go before its wait.
UINT RotationThreadProc(LPVOID parameter);

// Tries at most this many pictures a pass before telling the user.
inline constexpr int kMaxWallpaperTries = 10;

// One pass over a built list: up to kMaxWallpaperTries conversions and
// wallpaper calls, each on an entry not tried yet in this pass (see TryOrder,
// seeded from the tick count), then the failure message if none took. A try
// that throws counts as failed. Nothing for an empty list.
void SetRandomWallpaper(const ImageFileList& list);

// How long the wait after a pass lasts for `minutes`; nothing means until the
// settings change (negative minutes). Computed without overflow.
std::optional<std::uint64_t> WaitMillisecondsFor(LONG minutes);

// Waits on g_settingsChanged for g_rotateMinutes (read now), in pieces the
// platform's 32-bit time-out can carry. Returns once the time is up or the
// settings changed.
void WaitForNextPass();
