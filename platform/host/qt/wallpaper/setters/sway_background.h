// sway's own background, set through its IPC as its users do with
// `swaymsg output '*' bg PATH fill`: sway then replaces the background its
// configuration set and keeps the picture across output changes and reloads.
//
// Threading: any thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host::qt {

// The command for `path`; null unless it is a plain absolute path. sway
// splits commands at ';' and ',', reads quotes, and expands the path as a
// shell word: a path needing any of that is left to swaybg, which takes it as
// one argument.
std::optional<std::string> SwayBackgroundCommand(const std::string& path);

// The sway listening on SWAYSOCK when it is the compositor on WAYLAND_DISPLAY;
// null for another compositor, a stale SWAYSOCK or a sway of another session.
std::optional<pid_t> SessionSway();

// Hands `path` to that sway. True when sway took it.
bool SetSwayBackground(const std::string& path);

}  // namespace host::qt
