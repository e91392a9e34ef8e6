#include "platform/host/qt/wayland_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

// A connected socket's descriptor, closed when it goes out of scope.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~Connection() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  std::optional<pid_t> PeerProcess() const {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.pid <= 0) {
      return std::nullopt;
    }
    return credentials.pid;
  }

 private:
  int m_fd = -1;
};

std::string ProgramName(pid_t process) {
  std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::optional<std::string> WaylandSocketPath() {
  const std::string display = EnvironmentValue("WAYLAND_DISPLAY");
  if (display.empty()) return std::nullopt;
  if (display.front() == '/') return display;
  const std::string runtimeDir = EnvironmentValue("XDG_RUNTIME_DIR");
  if (runtimeDir.empty()) return std::nullopt;
  return runtimeDir + "/" + display;
}

bool WaylandDisplayReachable() {
  const std::optional<std::string> path = WaylandSocketPath();
  return path && Connection(*path).IsOpen();
}

std::string WaylandCompositorName() {
  const std::optional<std::string> path = WaylandSocketPath();
  if (!path) return {};
  const Connection connection(*path);
  if (!connection.IsOpen()) return {};
  const std::optional<pid_t> compositor = connection.PeerProcess();
  return compositor ? ProgramName(*compositor) : std::string{};
}

}  // namespace host::qt
