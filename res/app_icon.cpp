// IDI_APP_ICON ICON: the application's picture frame, drawn for each common size.
#include "platform/winapi/icon.h"
#include "res/embedded_icons.h"
#include "res/resource.h"

namespace {

const bool g_appIconRegistered = winapi::RegisterIconResource(
    IDI_APP_ICON, {res::EmbeddedIconFile("app-16.png"), res::EmbeddedIconFile("app-32.png"),
                   res::EmbeddedIconFile("app-48.png"), res::EmbeddedIconFile("app-64.png"),
                   res::EmbeddedIconFile("app-256.png")});

}  // namespace
