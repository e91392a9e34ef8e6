/*
 * Two process-wide counters join the parts: how many refusers are alive, which each start checks
 * first and which lets them overlap, and the refusals so far.
 */
#include "rotation/pictures/helper_threads.h"

#include <atomic>
#include <system_error>

namespace {

std::atomic<int> g_refusing{0};
std::atomic<int> g_refusals{0};

}  // namespace

std::thread StartHelperThread(std::function<void()> work) {
  if (g_refusing.load() > 0) {
    g_refusals.fetch_add(1);
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "no thread to spare");
  }
  return std::thread(std::move(work));
}

// The total never resets, so each object reports a difference: made at 5, with 7 now, it answers
// 2.
HelperThreadsRefused::HelperThreadsRefused() : m_refusalsBefore(g_refusals.load()) {
  g_refusing.fetch_add(1);
}

HelperThreadsRefused::~HelperThreadsRefused() { g_refusing.fetch_sub(1); }

int HelperThreadsRefused::Refusals() const { return g_refusals.load() - m_refusalsBefore; }
