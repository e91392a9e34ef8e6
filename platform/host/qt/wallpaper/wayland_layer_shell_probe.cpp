#include "platform/host/qt/wallpaper/wayland_layer_shell_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/qt/unix_socket.h"
#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLayerShell = "zwlr_layer_shell_v1";

// What the registry has listed so far, and whether the list is complete: the
// compositor answers a sync sent after the registry request only once it has
// sent every global.
struct Listing {
  bool layerShell = false;
  bool complete = false;
};

void NoteGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
                std::uint32_t /*version*/) {
  if (std::strcmp(interface, kLayerShell) == 0) static_cast<Listing*>(data)->layerShell = true;
}

void IgnoreRemovedGlobal(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

void NoteComplete(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
  static_cast<Listing*>(data)->complete = true;
}

constexpr wl_registry_listener kRegistryListener{NoteGlobal, IgnoreRemovedGlobal};
constexpr wl_callback_listener kSyncListener{NoteComplete};

struct DisplayDisconnect {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct ProxyDestroy {
  void operator()(void* proxy) const { wl_proxy_destroy(static_cast<wl_proxy*>(proxy)); }
};
using Display = std::unique_ptr<wl_display, DisplayDisconnect>;
using Registry = std::unique_ptr<wl_registry, ProxyDestroy>;
using Callback = std::unique_ptr<wl_callback, ProxyDestroy>;

// Connects to the socket itself rather than through wl_display_connect(),
// which would take a WAYLAND_SOCKET handed to the program instead, and would
// wait for good on a compositor that stopped accepting.
Display Connect(Clock::time_point deadline) {
  const std::optional<std::string> path = WaylandSocketPath();
  if (!path) return nullptr;
  const UnixSocketConnection connection(*path, deadline);
  if (!connection.IsOpen()) return nullptr;
  // The display owns its descriptor, closing it also when it fails.
  const int own = ::fcntl(connection.Descriptor(), F_DUPFD_CLOEXEC, 0);
  return own < 0 ? nullptr : Display(wl_display_connect_to_fd(own));
}

// Waits until the display's socket has something to read, or the deadline.
bool ReadableBefore(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Sends what is queued and reads what came before the deadline into the
// display's queue; false when nothing came or the connection failed.
bool ReadEventsBefore(wl_display* display, Clock::time_point deadline) {
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  // A full socket (EAGAIN) is sent on the next round; the answer may come first.
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  if (!ReadableBefore(wl_display_get_fd(display), deadline)) {
    wl_display_cancel_read(display);
    return false;
  }
  return wl_display_read_events(display) == 0;
}

}  // namespace

bool CompositorOffersLayerShell(std::chrono::milliseconds answerLimit) {
  const Clock::time_point deadline = Clock::now() + answerLimit;
  const Display display = Connect(deadline);
  if (!display) return false;
  Listing listing;
  const Registry registry(wl_display_get_registry(display.get()));
  const Callback listed(wl_display_sync(display.get()));
  if (!registry || !listed) return false;
  wl_registry_add_listener(registry.get(), &kRegistryListener, &listing);
  wl_callback_add_listener(listed.get(), &kSyncListener, &listing);
  while (!listing.complete && !listing.layerShell) {
    if (!ReadEventsBefore(display.get(), deadline)) return false;
    if (wl_display_dispatch_pending(display.get()) < 0) return false;
  }
  return listing.layerShell;
}

}  // namespace host::qt
