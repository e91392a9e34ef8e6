// How the process ends: where it is, worker included, with nothing of its
// temporary files left behind and no static object torn down under a thread.
//
// Threading: any thread.
#pragma once

namespace winapi {

// Ends the process now with `exitCode`.
[[noreturn]] void EndProcessNow(int exitCode);

// Makes an exit() from anywhere (Qt calls it when the display goes away) end
// the process as EndProcessNow(1) does, before any static destructor or exit
// handler registered earlier runs. Handlers run newest first, so call it
// again after loading a library whose statics register their own teardown.
void EndProcessNowOnExit();

}  // namespace winapi
