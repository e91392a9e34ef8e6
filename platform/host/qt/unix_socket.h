// A connection to a Unix stream socket, closed when it goes out of scope.
//
// Threading: use on one thread at a time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host::qt {

class UnixSocketConnection {
 public:
  // Connects at once; IsOpen() tells whether something accepted.
  explicit UnixSocketConnection(const std::string& path);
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
