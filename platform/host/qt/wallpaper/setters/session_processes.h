// The wallpaper programs of this Wayland session: the same user's, on the
// compositor socket the program's WAYLAND_DISPLAY names. A swaybg may be the program's
// own, an earlier copy's, the compositor's or the session's autostart.
//
// Threading: any thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string_view>

namespace host::qt {

struct SwaybgProcess {
  pid_t process;
  // Started by the compositor itself for its own background (sway does):
  // handed its connection in WAYLAND_SOCKET rather than finding the display.
  bool compositors;
};

// True when this session runs `program` (such as "hyprpaper").
bool SessionRunsProgram(std::string_view program);

// Ends every swaybg of this session for which `keep` says no, and reaps those
// that were the program's children. Each is checked through /proc (program, owner,
// display) after a handle on it is taken, and signalled through that handle:
// a process number that came free and was reused is never signalled.
void EndSessionSwaybg(const std::function<bool(const SwaybgProcess&)>& keep);

}  // namespace host::qt
