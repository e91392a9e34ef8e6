/*
 * Binds a Unix stream socket that never accepts, so a test can fill its queue of pending
 * connections and then make a waiting connect() fail by closing the listener.
 */
#include "tests/host/listening_socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wallpaper_test {

namespace {

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The last byte, zeroed above, is never written, so the path stays null-terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

}  // namespace

ListeningSocket::ListeningSocket(const std::string& path) : m_path(path) {
  const sockaddr_un address = AddressOf(path);
  m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(::listen(m_fd, 4), 0);
}

void ListeningSocket::FillQueue() {
  const sockaddr_un address = AddressOf(m_path);
  for (;;) {
    // Non-blocking, so connect() on a full queue gives EAGAIN at once and ends the loop.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(client, 0);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      EXPECT_EQ(errno, EAGAIN) << "the queue should be full";
      ::close(client);
      return;
    }
    m_queued.push_back(client);
  }
}

// The destructor may repeat an earlier call; resetting both members keeps it from closing
// descriptor numbers since reused.
void ListeningSocket::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  for (const int client : m_queued) ::close(client);
  m_queued.clear();
}

}  // namespace wallpaper_test
