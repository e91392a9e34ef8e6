// The end of the session (logout, a termination signal): the user-interface
// thread leaves whatever modal loop it is in, each one as if cancelled, and
// its message loop gets the thread message WM_CLOSE, which closes the main
// window the way Quit does.
//
// Threading: any thread.
#pragma once

#include "platform/winapi/types.h"

namespace winapi {

void RequestSessionEnd(DWORD userInterfaceThread);

}  // namespace winapi
