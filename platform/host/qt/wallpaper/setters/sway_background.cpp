/*
 * Talks to sway only through the socket named in SWAYSOCK. SessionSway() tells whether that sway
 * is also this session's compositor; SetSwayBackground() does not check this itself, so callers
 * ask first.
 */
#include "platform/host/qt/wallpaper/setters/sway_background.h"

#include <chrono>
#include <cstdlib>

#include "platform/host/qt/wallpaper/setters/plain_path.h"
#include "platform/host/qt/wallpaper/setters/sway_ipc.h"
#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

// sway answers at once; a sway that does not is no place for the picture.
constexpr std::chrono::milliseconds kAnswerLimit{5000};
std::optional<std::string> SwaySocketPath() {
  const char* path = std::getenv("SWAYSOCK");
  // An empty variable counts as unset.
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::string(path);
}

}  // namespace

std::optional<std::string> SwayBackgroundCommand(const std::string& path) {
  if (!IsPlainAbsolutePath(path)) return std::nullopt;
  // For /home/u/a.png this gives "output * bg /home/u/a.png fill"; the path needs no quoting
  // because the check above refused blanks and separators.
  return "output * bg " + path + " fill";
}

std::optional<pid_t> SessionSway() {
  const std::optional<std::string> swaySocket = SwaySocketPath();
  const std::optional<std::string> waylandSocket = WaylandSocketPath();
  if (!swaySocket || !waylandSocket) return std::nullopt;
  const std::optional<pid_t> sway = PeerOfSocket(*swaySocket);
  // Both sockets must have the same process behind them. The null test is needed because two
  // failed lookups would compare equal.
  if (!sway || sway != PeerOfSocket(*waylandSocket)) return std::nullopt;
  return sway;
}

bool SetSwayBackground(const std::string& path) {
  const std::optional<std::string> command = SwayBackgroundCommand(path);
  const std::optional<std::string> swaySocket = SwaySocketPath();
  return command && swaySocket && RunSwayCommand(*swaySocket, *command, kAnswerLimit);
}

}  // namespace host::qt
