#include "platform/host/qt/wallpaper/swaybg_wallpaper.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "platform/host/qt/wallpaper/tied_process.h"

namespace host::qt {
namespace {

// Long enough for swaybg to load a large picture and bind to the compositor.
constexpr std::chrono::milliseconds kStartUp{1500};

std::mutex g_changing;
std::optional<pid_t> g_showing;  // the swaybg drawing the current picture

}  // namespace

bool SetSwaybgWallpaper(const std::string& path) {
  const std::lock_guard lock(g_changing);
  // "--image" takes the next argument whole: a path starting with '-' stays a path.
  const std::optional<pid_t> next =
      StartTiedProcess("swaybg", {"--mode", "fill", "--image", path});
  if (!next) return false;
  if (EndedWithin(*next, kStartUp)) return false;
  if (g_showing) StopTiedProcess(*g_showing);
  g_showing = next;
  return true;
}

}  // namespace host::qt
