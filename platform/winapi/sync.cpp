#include "platform/winapi/sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct Event {
  std::mutex mutex;
  std::condition_variable changed;
  bool manualReset = false;
  bool set = false;
};

Event* AsEvent(HANDLE handle) { return static_cast<Event*>(handle); }

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  auto* event = new Event;
  event->manualReset = manualReset != FALSE;
  event->set = initialState != FALSE;
  return event;
}

BOOL SetEvent(HANDLE handle) {
  Event* event = AsEvent(handle);
  if (event == nullptr) return FALSE;
  {
    std::lock_guard lock(event->mutex);
    event->set = true;
  }
  event->changed.notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  Event* event = AsEvent(handle);
  if (event == nullptr) return FALSE;
  std::lock_guard lock(event->mutex);
  event->set = false;
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Event* event = AsEvent(handle);
  if (event == nullptr) return WAIT_FAILED;
  std::unique_lock lock(event->mutex);
  const auto isSet = [event] { return event->set; };
  if (milliseconds == INFINITE) {
    event->changed.wait(lock, isSet);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
    return WAIT_TIMEOUT;
  }
  if (!event->manualReset) event->set = false;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
  delete AsEvent(handle);
  return TRUE;
}

DWORD GetTickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
