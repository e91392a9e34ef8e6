// A message for the user as a desktop notification
// (org.freedesktop.Notifications on the session bus), for what they must
// learn even when the program has nowhere of its own to show it.
//
// Threading: any thread; blocks until the notification server answered.
#pragma once

#include <string>

namespace host::qt {

// Shows `summary` and `body` as a notification that stays until the user
// dismisses it, under the application's name. False when the session has no
// notification server or it refused.
bool ShowDesktopNotification(const std::string& summary, const std::string& body);

}  // namespace host::qt
