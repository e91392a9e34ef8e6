// sway's IPC socket: one command at a time, in its binary framing.
//
// Threading: any thread. Each call opens and closes a connection of its own.
#pragma once

#include <chrono>
#include <string>

namespace host::qt {

// Runs `command` on the sway listening at `socketPath`. True when sway
// answered within `limit` that every command in it succeeded.
bool RunSwayCommand(const std::string& socketPath, const std::string& command,
                    std::chrono::milliseconds limit);

}  // namespace host::qt
