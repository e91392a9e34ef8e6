#include "platform/host/qt/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/host/program_identity.h"
#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool X11DisplayReachable() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reachable;
}

// What the user can do about it, with the program's name.
std::string StartFromSession() {
  return std::string("; start ") + Identity().displayName + " from your desktop session";
}

}  // namespace

std::optional<std::string> MissingDisplayReason() {
  if (WaylandDisplayReachable()) return std::nullopt;
  // A WAYLAND_DISPLAY whose compositor is gone is no display: Qt would try it,
  // fail, and abort when there is no X display to fall back to.
  const bool staleWayland = IsSet("WAYLAND_DISPLAY");
  if (!IsSet("DISPLAY")) {
    if (staleWayland) {
      return std::string("cannot reach the Wayland display \"") + std::getenv("WAYLAND_DISPLAY") +
             "\" and DISPLAY is not set" + StartFromSession();
    }
    return "no graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set" +
           StartFromSession();
  }
  // Qt aborts when the X server cannot be reached; say so plainly instead.
  if (X11DisplayReachable()) return std::nullopt;
  return std::string("cannot reach the X display \"") + std::getenv("DISPLAY") +
         "\"" + StartFromSession();
}

}  // namespace host::qt
