#include "platform/host/host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
std::atomic<Host*> g_installed{nullptr};
}

void Install(Host* host) { g_installed.store(host); }

Host& Current() {
  Host* host = g_installed.load();
  if (host == nullptr) {
    // A call to the desktop before start-up installed a host is a programming error.
    std::fputs("brelo: no desktop host installed\n", stderr);
    std::abort();
  }
  return *host;
}

bool IsInstalled() { return g_installed.load() != nullptr; }

}  // namespace host
