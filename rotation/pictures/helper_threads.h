// Starts the picture conversion's helper threads: the writer of the rows
// while a picture decodes, and the page warmer of a big buffer.
//
// A start fails as std::thread's own does, with std::system_error (or
// std::bad_alloc), when the system has no thread or memory to spare. Each
// caller then carries on without its helper; tests make every start fail to
// see that they do.
//
// Threading: any thread.
#pragma once

#include <functional>
#include <thread>

std::thread StartHelperThread(std::function<void()> work);

// While one lives, every start fails as on a system out of threads; it
// counts the starts it refused.
class HelperThreadsRefused {
 public:
  HelperThreadsRefused();
  ~HelperThreadsRefused();
  HelperThreadsRefused(const HelperThreadsRefused&) = delete;
  HelperThreadsRefused& operator=(const HelperThreadsRefused&) = delete;

  int Refusals() const;

 private:
  int m_refusalsBefore;
};
