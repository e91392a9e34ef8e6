// A later start's request to the running program: "the user opened the program
// again". Sent over the session bus before the later start has any Qt
// application object, so it goes through GIO.
//
// Threading: any thread; blocks for at most the reply's time-out.
#pragma once

#include <string>

namespace host::qt {

// The running program's object and interface, named after its reverse-DNS
// id: "/com/example/Program" and "com.example.Program.Instance".
std::string InstanceObjectPath();
std::string InstanceInterface();
inline constexpr const char* kStartedAgainMethod = "StartedAgain";

// Calls StartedAgain on `busName` over the bus at `busAddress`. False when
// there is no bus, nobody owns the name, or no reply came in time.
bool TellRunningInstanceItWasStartedAgain(const std::string& busAddress,
                                          const std::string& busName);

}  // namespace host::qt
