// The two settings shared between the user-interface thread and the rotation
// worker, and the event that tells the worker they changed.
//
// Threading: the user-interface thread writes both settings (at start-up, and
// after OK in the settings dialog) and then sets g_settingsChanged; the worker
// reads them at any moment. Each read returns a whole value: the directory
// text is copied under a lock, never seen half-written.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/winapi/types.h"

class SharedText {
 public:
  std::string Get() const {
    std::lock_guard lock(m_mutex);
    return m_text;
  }
  void Set(std::string text) {
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_text;
};

extern SharedText g_imageDirectory;
extern std::atomic<LONG> g_rotateMinutes;
extern HANDLE g_settingsChanged;
