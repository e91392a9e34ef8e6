// Which way a wlroots compositor's background is set.
//
// Threading: pure.
#pragma once

#include <string_view>

namespace host::qt {

enum class WlrootsBackground {
  SwayIpc,    // sway's own background, through its IPC socket
  Hyprpaper,  // Hyprland's hyprpaper, through hyprctl
  OwnSwaybg,  // a swaybg of the program's (labwc, river, the rest)
};

// `compositor` is the program on WAYLAND_DISPLAY; `swayOfSession` whether
// SWAYSOCK reaches that same sway; `hyprpaperRunning` whether this session
// runs hyprpaper.
WlrootsBackground ChooseWlrootsBackground(std::string_view compositor, bool swayOfSession,
                                          bool hyprpaperRunning);

}  // namespace host::qt
