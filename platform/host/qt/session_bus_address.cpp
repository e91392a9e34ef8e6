/*
 * Finds the session bus address from two environment variables, the explicit address first and the
 * runtime folder's socket second. A variable set to an empty string counts as unset.
 */
#include "platform/host/qt/session_bus_address.h"

#include <sys/stat.h>

#include <cstdlib>

namespace host::qt {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

bool IsSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string SessionBusAddressOfThisSession() {
  const std::string address = EnvironmentValue("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  const std::string runtimeDir = EnvironmentValue("XDG_RUNTIME_DIR");
  if (runtimeDir.empty() || !IsSocket(runtimeDir + "/bus")) return {};
  // With XDG_RUNTIME_DIR=/run/user/1000 and a socket there, this gives
  // "unix:path=/run/user/1000/bus".
  return "unix:path=" + runtimeDir + "/bus";
}

}  // namespace host::qt
