// Which running program a start belongs to: there is one per user and display.
//
// Threading: plain functions of the environment; call them before other
// threads start changing it.
#pragma once

#include <sys/types.h>

#include <string>

namespace host::qt {

struct InstanceKey {
  // A file in the user's runtime folder that the running program holds locked.
  std::string lockPath;
  // The session bus name on which the running program takes requests.
  std::string busName;
};

// The display this start shows on: WAYLAND_DISPLAY, else DISPLAY without its
// screen number (":0.0" and ":0" are one display). Empty without either.
std::string DisplayOfThisSession();

// The lock file's name for `user` on `display`; `display` may hold any
// character, the name keeps to letters, digits and a few marks.
std::string LockFileName(uid_t user, const std::string& display);
// A valid bus name for `display`: its elements keep to [A-Za-z0-9_].
std::string InstanceBusName(const std::string& display);

// The key of this process: its user, its display, and the runtime folder
// (XDG_RUNTIME_DIR, or Qt's private per-user fallback when that is unset).
InstanceKey InstanceKeyOfThisSession();

}  // namespace host::qt
