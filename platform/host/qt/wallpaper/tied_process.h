// Child processes that end when the program ends, however it ends.
//
// Threading: any thread. The processes are started from a thread of their
// own that lives as long as the process: Linux sends a child its parent-death
// signal when the thread that started it ends, not only the process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host::qt {

// Starts `program` (looked up in PATH) with `arguments` as its argument
// vector, no shell, standard input and output on /dev/null, and SIGTERM set
// to reach it when the program ends. Null when it could not be started.
std::optional<pid_t> StartTiedProcess(const std::string& program,
                                      const std::vector<std::string>& arguments);

// True when `process` ended (and was reaped) within `limit`.
bool EndedWithin(pid_t process, std::chrono::milliseconds limit);

// Sends SIGTERM, then SIGKILL if it is still there after a while, and reaps it.
void StopTiedProcess(pid_t process);

}  // namespace host::qt
