// Windows' message queues: sending, posting, getting and dispatching messages,
// registered messages, timers and broadcasts.
//
// Threading: each thread that creates a window or calls GetMessageA has its own
// queue. SendMessageA to a window of the calling thread calls its procedure
// directly; to a window of another thread it queues the message and waits,
// handling messages sent to the caller meanwhile. PostMessageA may be called
// from any thread. Messages that carry pointers are sent, never posted across
// threads.
#pragma once

#include "platform/winapi/types.h"

inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFF));

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the next message of the calling thread's queue: sent messages are
// handled first, then posted ones are returned, then due timers. Returns 0 for
// WM_QUIT, -1 on failure, else non-zero.
BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);
// The same number for the same name (case-insensitive) in this process, from 0xC000 up.
UINT RegisterWindowMessageA(LPCSTR name);

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace winapi {
// Handles the sent messages waiting for the calling thread. The desktop's
// events run it when the host's loop wakes inside a foreign nested loop (a
// message box), so cross-thread senders never hang.
void HandleSentMessages();
// Handles everything pending on the calling thread's queue without waiting;
// returns false once WM_QUIT was seen. Tests use it to let queued work run.
bool PumpPendingMessages();
}  // namespace winapi

namespace winapi {
// From now on the calling thread's GetMessageA waits inside the installed
// host's event loop, so desktop events and messages are handled together.
void WaitThroughHostOnThisThread();
}  // namespace winapi
