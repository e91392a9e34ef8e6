// ICON IDI_TRAY_ICON: a small landscape picture, drawn for each common tray size.
#include "platform/winapi/icon.h"
#include "res/embedded_icons.h"
#include "res/resource.h"

namespace {

const bool g_trayIconRegistered = winapi::RegisterIconResource(
    IDI_TRAY_ICON, {res::EmbeddedIconFile("tray_icon_16.png"), res::EmbeddedIconFile("tray_icon_22.png"),
                    res::EmbeddedIconFile("tray_icon_24.png"), res::EmbeddedIconFile("tray_icon_32.png"),
                    res::EmbeddedIconFile("tray_icon_48.png"), res::EmbeddedIconFile("tray_icon_64.png")});

}  // namespace
