// The process's current directory.
//
// Threading: the current directory is process-wide, as on the platform.
#pragma once

#include "platform/winapi/types.h"

// Copies the current directory into `buffer` and returns its length; when the
// buffer is too small, returns the size needed (terminator included) and
// leaves the buffer alone; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
