/*
 * Builds the socket path from two environment variables, then learns about the compositor by
 * connecting to it: an accepted connection shows it is reachable, and its peer process leads to a
 * name under /proc. A step that fails gives an empty result, which the callers pass on.
 */
#include "platform/host/qt/wayland_socket.h"

#include <cstdlib>
#include <fstream>

#include "platform/host/qt/unix_socket.h"

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes an empty string, since a std::string must not be built from null.
  return value == nullptr ? std::string{} : std::string(value);
}

std::string ProgramName(pid_t process) {
  std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
  std::string name;
  // If the process has ended, the file does not open and the name stays empty.
  std::getline(comm, name);
  return name;
}

}  // namespace

std::optional<std::string> WaylandSocketPathFor(const std::string& display, const std::string& runtimeDir) {
  if (display.empty()) return std::nullopt;
  if (display.front() == '/') return display;
  if (runtimeDir.empty()) return std::nullopt;
  // "wayland-0" in "/run/user/1000" gives "/run/user/1000/wayland-0".
  return runtimeDir + "/" + display;
}

std::optional<std::string> WaylandSocketPath() {
  return WaylandSocketPathFor(EnvironmentValue("WAYLAND_DISPLAY"), EnvironmentValue("XDG_RUNTIME_DIR"));
}

std::optional<pid_t> PeerOfSocket(const std::string& path) {
  const UnixSocketConnection connection(path);
  if (!connection.IsOpen()) return std::nullopt;
  return connection.PeerProcess();
}

bool WaylandDisplayReachable() {
  const std::optional<std::string> path = WaylandSocketPath();
  return path && UnixSocketConnection(*path).IsOpen();
}

std::string WaylandCompositorName() {
  const std::optional<std::string> path = WaylandSocketPath();
  const std::optional<pid_t> compositor = path ? PeerOfSocket(*path) : std::nullopt;
  return compositor ? ProgramName(*compositor) : std::string{};
}

}  // namespace host::qt
