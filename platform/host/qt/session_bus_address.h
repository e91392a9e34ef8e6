// The session bus address as libdbus finds it, minus autolaunch: that would
// start a stray bus that no desktop listens on.
#pragma once

#include <string>

namespace host::qt {

// DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus where that socket
// exists; empty when the session has no bus.
std::string SessionBusAddressOfThisSession();

}  // namespace host::qt
