#include "platform/host/qt/wallpaper/setters/swaybg_wallpaper.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/host/qt/wallpaper/setters/hyprpaper_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/session_processes.h"
#include "platform/host/qt/wallpaper/setters/sway_background.h"
#include "platform/host/qt/wallpaper/setters/tied_process.h"
#include "platform/host/qt/wallpaper/setters/wlroots_background.h"
#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

// Long enough for swaybg to load a large picture and bind to the compositor.
constexpr std::chrono::milliseconds kStartUp{1500};

std::mutex g_changing;
std::vector<pid_t> g_started;  // swaybg processes the program started and has not reaped

// One that ended by itself (its compositor went away) is reaped here.
void ReapEnded() {
  std::erase_if(g_started, [](pid_t process) { return ::waitpid(process, nullptr, WNOHANG) != 0; });
}

bool ShowWithOwnSwaybg(const std::string& path) {
  // "--image" takes the next argument whole: a path starting with '-' stays a path.
  const std::optional<pid_t> next =
      StartProcess("swaybg", {"--mode", "fill", "--image", path}, Lifetime::OwnSession);
  if (!next) return false;
  if (EndedWithin(*next, kStartUp)) return false;
  g_started.push_back(*next);
  EndSessionSwaybg([&](const SwaybgProcess& swaybg) { return swaybg.process == *next; });
  return true;
}

}  // namespace

bool SetSwaybgWallpaper(const std::string& path) {
  const std::lock_guard lock(g_changing);
  ReapEnded();
  const WlrootsBackground way = ChooseWlrootsBackground(
      WaylandCompositorName(), SessionSway().has_value(), SessionRunsProgram("hyprpaper"));
  if (way == WlrootsBackground::SwayIpc && SetSwayBackground(path)) {
    // sway draws it with a swaybg of its own; any other would cover it.
    EndSessionSwaybg([](const SwaybgProcess& swaybg) { return swaybg.compositors; });
    return true;
  }
  if (way == WlrootsBackground::Hyprpaper && SetHyprpaperWallpaper(path)) return true;
  // Also where sway or hyprpaper refused the picture: a swaybg still shows it.
  return ShowWithOwnSwaybg(path);
}

}  // namespace host::qt
