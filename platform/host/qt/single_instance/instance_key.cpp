/*
 * Derives the lock path and the bus name that identify one user's program on one display. Both
 * come from the same display string, so two starts agree on them only if they see the same
 * environment; each name then replaces the characters its own format cannot hold.
 */
#include "platform/host/qt/single_instance/instance_key.h"

#include <unistd.h>

#include <QStandardPaths>
#include <cctype>
#include <cstdlib>

#include "platform/host/program_identity.h"

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

// "host:0.1" → "host:0": the screen is part of the display, not another one.
std::string WithoutScreenNumber(const std::string& x11Display) {
  const auto colon = x11Display.rfind(':');
  if (colon == std::string::npos) return x11Display;
  // The search starts at the last colon, so dots in a host name survive: "my.host:0.1" becomes
  // "my.host:0".
  const auto dot = x11Display.find('.', colon);
  return dot == std::string::npos ? x11Display : x11Display.substr(0, dot);
}

// Replaces each other byte with '_' instead of dropping it. A '/' in the display therefore cannot
// add a folder to the lock path. For ":0" the lock name keeps ":0", while the bus name, which
// allows no marks, ends in "Display__0".
std::string KeepingOnly(const std::string& text, const std::string& marks) {
  std::string kept;
  for (const char c : text) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                       marks.find(c) != std::string::npos;
    kept += plain ? c : '_';
  }
  return kept;
}

std::string RuntimeFolder() {
  // Qt checks XDG_RUNTIME_DIR's owner and mode, and otherwise makes a
  // private folder for the user under /tmp.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

}  // namespace

std::string DisplayOfThisSession() {
  const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
  if (!wayland.empty()) return "wayland:" + wayland;
  return WithoutScreenNumber(EnvironmentValue("DISPLAY"));
}

std::string LockFileName(uid_t user, const std::string& display) {
  return std::string(Identity().fileName) + "-" + std::to_string(user) + "-" +
         KeepingOnly(display, ":.-") + ".lock";
}

std::string InstanceBusName(const std::string& display) {
  return std::string(Identity().reverseDnsId) + ".Display_" + KeepingOnly(display, "");
}

InstanceKey InstanceKeyOfThisSession() {
  const std::string display = DisplayOfThisSession();
  return {RuntimeFolder() + "/" + LockFileName(::getuid(), display), InstanceBusName(display)};
}

}  // namespace host::qt
