// A Unix stream socket listening at a path, as a compositor keeps one.
#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace wallpaper_test {

class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path);
  ~ListeningSocket() { Close(); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  int Descriptor() const { return m_fd; }
  // Fills the queue of connections waiting to be accepted, as it fills when
  // the listener stops accepting: a further connect() then waits for room.
  void FillQueue();
  // Stops listening and leaves the socket file behind, as a compositor that
  // crashed; connections waiting for room then fail.
  void Close();

 private:
  std::string m_path;
  int m_fd = -1;
  std::vector<int> m_queued;  // connections never accepted
};

// Runs `call` on a thread of its own and gives its result when it came within
// `limit`. Otherwise closes `listener`, so a call waiting in connect() for it
// fails and the test ends, and gives nothing.
template <typename Call>
auto ResultWithin(std::chrono::milliseconds limit, ListeningSocket& listener, Call call)
    -> std::optional<decltype(call())> {
  std::future<decltype(call())> result = std::async(std::launch::async, call);
  if (result.wait_for(limit) == std::future_status::ready) return result.get();
  listener.Close();
  return std::nullopt;
}

}  // namespace wallpaper_test
