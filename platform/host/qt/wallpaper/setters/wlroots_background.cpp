#include "platform/host/qt/wallpaper/setters/wlroots_background.h"

namespace host::qt {

WlrootsBackground ChooseWlrootsBackground(std::string_view compositor, bool swayOfSession,
                                          bool hyprpaperRunning) {
  if (compositor == "sway" && swayOfSession) return WlrootsBackground::SwayIpc;
  // The session's own wallpaper program keeps the picture; a swaybg beside it
  // would only share the background layer with it.
  if (compositor == "Hyprland" && hyprpaperRunning) return WlrootsBackground::Hyprpaper;
  return WlrootsBackground::OwnSwaybg;
}

}  // namespace host::qt
