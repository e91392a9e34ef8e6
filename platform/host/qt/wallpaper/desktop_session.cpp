/*
 * Gathers what tells one desktop from another: environment values and display checks are read at
 * once, while the costlier questions become callbacks that run when the chooser asks them. The
 * Wayland answer has to come first, because the X11 answer depends on it. The two bus callbacks
 * share one lazily opened connection.
 */
#include "platform/host/qt/wallpaper/desktop_session.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <QStandardPaths>
#include <QString>

#include "platform/host/qt/session_bus.h"
#include "platform/host/qt/wallpaper/setters/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/wayland_layer_shell_probe.h"
#include "platform/host/qt/wallpaper/x11_desktop_windows.h"
#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

// Under Wayland, DISPLAY names Xwayland, whose root window nobody sees. A
// WAYLAND_DISPLAY whose compositor is gone does not count: then the X display
// is the one shown.
bool HasX11Desktop(bool hasWaylandDisplay) {
  // An unset variable and an empty one count alike here, as EnvironmentValue returns an empty
  // string for both.
  if (EnvironmentValue("DISPLAY").empty() || hasWaylandDisplay) return false;
  return EnvironmentValue("XDG_SESSION_TYPE") != "wayland" ||
         !EnvironmentValue("WAYLAND_DISPLAY").empty();
}

}  // namespace

DesktopSession CurrentDesktopSession() {
  DesktopSession session;
  session.currentDesktop = EnvironmentValue("XDG_CURRENT_DESKTOP");
  session.waylandCompositor = WaylandCompositorName();
  // The reachability check runs only when no compositor name was found.
  session.hasWaylandDisplay = !session.waylandCompositor.empty() || WaylandDisplayReachable();
  session.hasX11Desktop = HasX11Desktop(session.hasWaylandDisplay);
  // The outer pointer is shared by the copies of the lambda, so a connection made through one bus
  // callback is seen by the other. It lives until the last callback holding it is gone.
  auto bus = std::make_shared<std::unique_ptr<SessionBusConnection>>();
  auto connected = [bus]() -> SessionBusConnection& {
    if (!*bus) *bus = std::make_unique<SessionBusConnection>();
    return **bus;
  };
  session.serviceRunning = [connected](const std::string& busName) {
    return connected().NameHasOwner(QString::fromStdString(busName));
  };
  session.serviceAvailable = [connected](const std::string& busName) {
    return connected().ServiceAvailable(QString::fromStdString(busName));
  };
  session.schemaInstalled = [](const std::string& schemaId) {
    return GSettingsSchemaInstalled(schemaId);
  };
  session.programInstalled = [](const std::string& program) {
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
  };
  session.desktopWindowClasses = [] { return DesktopWindowClasses(); };
  session.offersLayerShell = [] { return CompositorOffersLayerShell(); };
  return session;
}

}  // namespace host::qt
