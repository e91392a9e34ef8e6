#include "platform/host/qt/wallpaper/desktop_session.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/qt/wallpaper/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/session_bus.h"

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

// Under Wayland, DISPLAY names Xwayland, whose root window nobody sees.
bool HasX11Desktop() {
  return !EnvironmentValue("DISPLAY").empty() && EnvironmentValue("WAYLAND_DISPLAY").empty() &&
         EnvironmentValue("XDG_SESSION_TYPE") != "wayland";
}

}  // namespace

DesktopSession CurrentDesktopSession() {
  DesktopSession session;
  session.currentDesktop = EnvironmentValue("XDG_CURRENT_DESKTOP");
  session.hasX11Desktop = HasX11Desktop();
  session.serviceAvailable = [bus = std::shared_ptr<SessionBusConnection>()](
                                 const std::string& busName) mutable {
    if (!bus) bus = std::make_shared<SessionBusConnection>();
    return bus->ServiceAvailable(QString::fromStdString(busName));
  };
  session.schemaInstalled = [](const std::string& schemaId) {
    return GSettingsSchemaInstalled(schemaId);
  };
  return session;
}

}  // namespace host::qt
