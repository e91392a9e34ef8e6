// Child processes: tied ones end when the program ends, however it ends; lasting
// ones run on in a session of their own.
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

enum class Lifetime {
  TiedToProgram,  // SIGTERM reaches it when the program ends
  OwnSession,     // runs on after the program, outside its session and process group
};

// Starts `program` (looked up in PATH) with `arguments` as its argument
// vector, no shell, standard input and output on /dev/null, standard error
// shared, no other descriptor of the program's, and default signal handling. Null
// when it could not be started. The program reaps it while it is the program's child.
std::optional<pid_t> StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                  Lifetime lifetime);

// True when `process` ended (and was reaped) within `limit`.
bool EndedWithin(pid_t process, std::chrono::milliseconds limit);

// Sends SIGTERM, then SIGKILL if it is still there after a while, and reaps it.
void StopTiedProcess(pid_t process);

}  // namespace host::qt
