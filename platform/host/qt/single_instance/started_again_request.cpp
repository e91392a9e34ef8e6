/*
 * Sends one blocking StartedAgain call to the program that owns the instance name, over a GIO
 * connection opened for this call and closed after it. The path and interface helpers build the
 * names both sides must agree on.
 */
#include "platform/host/qt/single_instance/started_again_request.h"

#include <gio/gio.h>

#include <algorithm>

#include "platform/host/program_identity.h"

namespace host::qt {
namespace {

// The running program answers at once; a busy desktop may still be slow.
constexpr int kReplyTimeoutMs = 5000;

GDBusConnection* ConnectTo(const std::string& busAddress) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      busAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

}  // namespace

std::string InstanceObjectPath() {
  std::string path = std::string("/") + Identity().reverseDnsId;
  std::replace(path.begin(), path.end(), '.', '/');
  return path;
}

std::string InstanceInterface() { return std::string(Identity().reverseDnsId) + ".Instance"; }

bool TellRunningInstanceItWasStartedAgain(const std::string& busAddress,
                                          const std::string& busName) {
  if (busAddress.empty()) return false;
  GDBusConnection* bus = ConnectTo(busAddress);
  if (bus == nullptr) return false;
  GError* error = nullptr;
  // No arguments are sent, as the service accepts only an empty signature. NO_AUTO_START keeps the
  // bus from launching a program just to receive this. An error reply also yields null, hence
  // false.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, busName.c_str(), InstanceObjectPath().c_str(), InstanceInterface().c_str(),
      kStartedAgainMethod,
      nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kReplyTimeoutMs, nullptr, &error);
  const bool answered = reply != nullptr;
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return answered;
}

}  // namespace host::qt
