#include "rotation/rotation_thread.h"

#include "app/shared_settings.h"
#include "platform/winapi/sync.h"

// Waits for a change of the settings; the passes come with the rotation work.
UINT RotationThreadProc(LPVOID) {
  for (;;) {
    const LONG minutes = g_rotateMinutes.load();
    WaitForSingleObject(g_settingsChanged, static_cast<DWORD>(minutes) * 60000u);
  }
}
