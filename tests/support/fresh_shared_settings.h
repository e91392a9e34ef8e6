// Test fixture piece: the shared settings as a first start leaves them, with a
// fresh settings-changed event, for the lifetime of the object.
#pragma once

#include "platform/winapi/sync.h"
#include "rotation/shared_settings.h"

namespace testing_support {

class FreshSharedSettings {
 public:
  FreshSharedSettings() {
    g_imageDirectory.Set(".");
    g_rotateMinutes = 10;
    g_settingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~FreshSharedSettings() {
    CloseHandle(g_settingsChanged);
    g_settingsChanged = nullptr;
  }
  FreshSharedSettings(const FreshSharedSettings&) = delete;
  FreshSharedSettings& operator=(const FreshSharedSettings&) = delete;
};

}  // namespace testing_support
