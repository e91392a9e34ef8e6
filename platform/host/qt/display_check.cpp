#include "platform/host/qt/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace host::qt {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<std::string> MissingDisplayReason() {
  if (IsSet("WAYLAND_DISPLAY")) return std::nullopt;
  if (!IsSet("DISPLAY")) {
    return "no graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set; "
           "start Brelo from your desktop session";
  }
  // Qt aborts when the X server cannot be reached; say so plainly instead.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (reachable) return std::nullopt;
  return std::string("cannot reach the X display \"") + std::getenv("DISPLAY") +
         "\"; start Brelo from your desktop session";
}

}  // namespace host::qt
