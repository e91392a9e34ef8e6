// A connection to a Unix stream socket, closed when it goes out of scope.
//
// Threading: use on one thread at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace host::qt {

// A listener with room in its queue takes a connection at once, before it
// accepts it; one whose queue stays full this long has stopped accepting.
inline constexpr std::chrono::milliseconds kUnixConnectLimit{1000};

class UnixSocketConnection {
 public:
  // Connects at once; IsOpen() tells whether something accepted. While the
  // listener's queue is full, waits for room until `deadline` at the latest:
  // a compositor that stopped accepting lets its queue fill, and a plain
  // connect() would wait for it for good.
  UnixSocketConnection(const std::string& path, std::chrono::steady_clock::time_point deadline);
  explicit UnixSocketConnection(const std::string& path)
      : UnixSocketConnection(path, std::chrono::steady_clock::now() + kUnixConnectLimit) {}
  ~UnixSocketConnection();
  UnixSocketConnection(const UnixSocketConnection&) = delete;
  UnixSocketConnection& operator=(const UnixSocketConnection&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }
  // The process that accepted, as the kernel tells it.
  std::optional<pid_t> PeerProcess() const;

 private:
  int m_fd = -1;
};

}  // namespace host::qt
