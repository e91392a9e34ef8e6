// Events, waits and the tick count.
//
// Threading: all functions may be called from any thread.
#pragma once

#include "platform/winapi/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Waits until the event is set (an automatic-reset event is cleared again by
// the wait that sees it) or `milliseconds` have passed; INFINITE never times out.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);

// Milliseconds since an arbitrary start, from the monotonic clock; wraps after 49.7 days.
DWORD GetTickCount();
