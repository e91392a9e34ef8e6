/*
 * Implements event handles as pointers to heap-allocated Event objects, each with its own mutex,
 * condition variable and flag. SetEvent raises the flag and wakes waiters, WaitForSingleObject
 * sleeps until the flag is up or time runs out, and CloseHandle deletes the object, so no thread
 * may still be using it then. GetTickCount stands apart and reads the steady clock.
 */
#include "platform/winapi/sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// An event object of the platform: set/reset under its own lock. An
// automatic-reset event releases one waiter and is cleared by it.
class Event {
 public:
  explicit Event(bool manualReset, bool initialState)
      : m_manualReset(manualReset), m_signalled(initialState) {}

  void Set() {
    {
      std::lock_guard lock(m_mutex);
      m_signalled = true;
    }
    if (m_manualReset) {
      m_changed.notify_all();
    } else {
      m_changed.notify_one();
    }
  }

  void Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
  }

  DWORD Wait(DWORD milliseconds) {
    std::unique_lock lock(m_mutex);
    // Testing the flag rather than the wake-up covers an event set before the wait began, as well
    // as spurious wake-ups. With a timeout of 0 the wait is a plain poll.
    auto isSignalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
      m_changed.wait(lock, isSignalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled)) {
      return WAIT_TIMEOUT;
    }
    if (!m_manualReset) {
      // Cleared under the lock that saw it set, so one Set releases one waiter. Two Sets before
      // any wait also count as one.
      m_signalled = false;
    }
    return WAIT_OBJECT_0;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  const bool m_manualReset;
  bool m_signalled;
};

Event* EventFrom(HANDLE handle) { return static_cast<Event*>(handle); }

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  return new Event(manualReset != FALSE, initialState != FALSE);
}

BOOL SetEvent(HANDLE event) {
  if (event == nullptr) {
    return FALSE;
  }
  EventFrom(event)->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  if (event == nullptr) {
    return FALSE;
  }
  EventFrom(event)->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (handle == nullptr) {
    return WAIT_FAILED;
  }
  return EventFrom(handle)->Wait(milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == nullptr) {
    return FALSE;
  }
  delete EventFrom(handle);
  return TRUE;
}

DWORD GetTickCount() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
  // Unsigned subtraction still gives the elapsed time across a wrap: from 4294967290 to 5 is 11
  // milliseconds.
  return static_cast<DWORD>(milliseconds);  // wraps like the platform's counter
}
