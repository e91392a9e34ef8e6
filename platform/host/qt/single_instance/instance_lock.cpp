/*
 * Takes an exclusive flock without waiting and keeps the descriptor open for as long as the lock
 * is to last.
 */
#include "platform/host/qt/single_instance/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace host::qt {

InstanceLock::InstanceLock(const std::string& path) {
  m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_fd < 0) return;
  int result;
  do {
    result = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    m_state = State::Held;
    return;
  }
  // Must come before close, which may overwrite errno.
  m_state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
  ::close(m_fd);
  m_fd = -1;
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

// The source gives up its descriptor; otherwise its destructor would close it and release the
// lock.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_state(std::exchange(other.m_state, State::Unavailable)) {}

}  // namespace host::qt
