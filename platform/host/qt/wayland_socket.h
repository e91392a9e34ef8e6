// The Wayland compositor named by WAYLAND_DISPLAY, as seen through its socket.
//
// Threading: any thread. Each call opens and closes a connection of its own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host::qt {

// The socket WAYLAND_DISPLAY names: an absolute path as it is, else a name in
// XDG_RUNTIME_DIR. Null when WAYLAND_DISPLAY is unset or empty, or a relative
// name has no XDG_RUNTIME_DIR to live in.
std::optional<std::string> WaylandSocketPath();

// The same for another process's WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
std::optional<std::string> WaylandSocketPathFor(const std::string& display, const std::string& runtimeDir);

// The process listening on the Unix socket at `path`, as the kernel tells the
// one who connects; null when nothing accepts.
std::optional<pid_t> PeerOfSocket(const std::string& path);

// True when a compositor accepts a connection on that socket. A socket file
// left behind by a compositor that ended refuses it.
bool WaylandDisplayReachable();

// The program name (as in /proc/PID/comm) of the process that accepted the
// connection, such as "sway"; empty when none did or it cannot be told.
std::string WaylandCompositorName();

}  // namespace host::qt
