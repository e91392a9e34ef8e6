#include "platform/host/host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/host/program_identity.h"

namespace host {
namespace {
std::atomic<Host*> g_installed{nullptr};
}

void Install(Host* host) { g_installed.store(host); }

Host& Current() {
  Host* host = g_installed.load();
  if (host == nullptr) {
    // A call to the desktop before start-up installed a host is a programming error.
    std::fprintf(stderr, "%s: no desktop host installed\n", Identity().fileName);
    std::abort();
  }
  return *host;
}

bool IsInstalled() { return g_installed.load() != nullptr; }

}  // namespace host
