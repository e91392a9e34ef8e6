// The lock that marks the running program of a session: flock on a file.
//
// The kernel lets go of the lock when the process ends, however it ends, so a
// file left behind by a crash blocks nothing. The descriptor is closed on exec:
// a program it starts never keeps the lock alive after it is gone.
//
// Threading: any one thread at a time.
#pragma once

#include <string>

namespace host::qt {

class InstanceLock {
 public:
  enum class State {
    Held,           // this object holds the lock
    HeldElsewhere,  // another open file (another process) holds it
    Unavailable,    // the file could not be opened or locked: nobody can tell
  };

  // Tries once, without waiting, to lock the file at `path` (made if absent,
  // readable by its user only).
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return m_state; }

 private:
  int m_fd = -1;
  State m_state = State::Unavailable;
};

}  // namespace host::qt
