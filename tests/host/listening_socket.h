// A Unix stream socket listening at a path, as a compositor keeps one.
#pragma once

#include <string>

namespace wallpaper_test {

class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path);
  ~ListeningSocket() { Close(); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  int Descriptor() const { return m_fd; }
  // Stops listening and leaves the socket file behind, as a compositor that crashed.
  void Close();

 private:
  int m_fd = -1;
};

}  // namespace wallpaper_test
