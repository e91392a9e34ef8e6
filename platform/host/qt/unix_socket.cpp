#include "platform/host/qt/unix_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::qt {
namespace {

using Clock = std::chrono::steady_clock;

// The send timeout bounds connect() on a Unix socket too (socket(7)): the
// wait for room in the listener's queue ends with EAGAIN. Zero waits for good.
bool SetSendTimeout(int fd, std::chrono::microseconds limit) {
  const timeval value{static_cast<time_t>(limit.count() / 1'000'000),
                      static_cast<suseconds_t>(limit.count() % 1'000'000)};
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof(value)) == 0;
}

bool ConnectBefore(int fd, const sockaddr_un& address, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !SetSendTimeout(fd, left)) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      // Later sends wait as they would on any socket.
      return SetSendTimeout(fd, std::chrono::microseconds::zero());
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

UnixSocketConnection::UnixSocketConnection(const std::string& path, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return;
  if (!ConnectBefore(m_fd, address, deadline)) {
    ::close(m_fd);
    m_fd = -1;
  }
}

UnixSocketConnection::~UnixSocketConnection() {
  if (m_fd >= 0) ::close(m_fd);
}

std::optional<pid_t> UnixSocketConnection::PeerProcess() const {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0) {
    return std::nullopt;
  }
  return credentials.pid;
}

}  // namespace host::qt
