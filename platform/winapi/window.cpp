/*
 * Creates, changes, queries and destroys windows through records in the window table; a handle
 * without a record makes a call fail. CreateWindowExA adds the record before the procedure's first
 * message and DestroyWindow removes it after the last, so the procedure can use its own handle
 * throughout. Each record holds the queue of the thread that created it, which decides who may
 * destroy the window and where its timers live. Style changes are passed on to the mirror that
 * keeps the real desktop windows.
 */
#include "platform/winapi/window.h"

#include <algorithm>
#include <cstring>

#include "platform/winapi/message.h"
#include "platform/winapi/window_mirror.h"
#include "platform/winapi/window_placement.h"
#include "platform/winapi/window_table.h"

namespace {

using winapi::FindWindowRecord;

// Cuts the text to fit and always ends it with a zero: "Button" into 4 bytes gives "But" and
// returns 3. Without a usable buffer nothing is written and the result is 0.
int CopyText(const std::string& text, LPSTR buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const int length = std::min<int>(static_cast<int>(text.size()), bufferSize - 1);
  std::memcpy(buffer, text.data(), static_cast<size_t>(length));
  buffer[length] = '\0';
  return length;
}

// Once a thread's own queue is gone, each call gives it a new id, so this is false and
// DestroyWindow refuses.
bool OwnedByCallingThread(const winapi::WindowRecord& record) {
  return record.queue->ThreadId() == GetCurrentThreadId();
}

}  // namespace

// A refused class uses up no atom. The atom serves as a sign of success; the lookups below go by
// class name.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || !winapi::AddWindowClass(*windowClass)) return 0;
  static ATOM nextAtom = 0xC000;
  return nextAtom++;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* windowClass) {
  if (className == nullptr) return FALSE;
  auto found = winapi::FindWindowClass(className);
  if (!found) return FALSE;
  // Without a record to fill, the call only tests whether the class exists.
  if (windowClass != nullptr) {
    *windowClass = found->info;
    windowClass->lpszClassName = found->name.c_str();
  }
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  auto windowClass = winapi::FindWindowClass(className != nullptr ? className : "");
  if (!windowClass) return nullptr;
  if (parent != nullptr && !IsWindow(parent)) return nullptr;

  auto record = std::make_shared<winapi::WindowRecord>();
  record->className = windowClass->name;
  record->title = windowName != nullptr ? windowName : "";
  record->procedure = windowClass->info.lpfnWndProc;
  record->style = style;
  record->exStyle = exStyle;
  record->parent = parent;
  record->rect = winapi::InitialWindowRect(style, x, y, width, height);
  record->queue = winapi::ThreadQueue::ForCurrentThread();
  // Has to come before WM_NCCREATE, since the procedure may already query or change the window
  // while handling it.
  HWND window = winapi::AddWindowRecord(record);

  // Carries the caller's arguments as given: x may still be CW_USEDEFAULT here, while record->rect
  // holds the resolved place. It lives only until this function returns, so the procedure must
  // copy what it keeps.
  CREATESTRUCTA create{param,  instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  const auto createParam = reinterpret_cast<LPARAM>(&create);
  // A refused WM_NCCREATE skips WM_CREATE, but the procedure still gets WM_DESTROY and
  // WM_NCDESTROY from the cleanup.
  if (record->procedure(window, WM_NCCREATE, 0, createParam) == FALSE ||
      record->procedure(window, WM_CREATE, 0, createParam) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  auto record = FindWindowRecord(window);
  // `destroying` stops a procedure that calls DestroyWindow again from within WM_DESTROY; that
  // inner call returns FALSE.
  if (!record || !OwnedByCallingThread(*record) || record->destroying) return FALSE;
  record->destroying = true;
  for (HWND below : winapi::WindowsBelow(window)) DestroyWindow(below);
  record->procedure(window, WM_DESTROY, 0, 0);
  // After WM_DESTROY, so that timers set while handling it end too.
  record->queue->KillTimersOf(window);
  record->procedure(window, WM_NCDESTROY, 0, 0);
  // Before the record is removed, because MirrorForget looks it up to see whether the window is a
  // frame.
  winapi::MirrorForget(window);
  winapi::RemoveWindowRecord(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr ? TRUE : FALSE; }

LONG GetWindowLongA(HWND window, int index) {
  auto record = FindWindowRecord(window);
  if (!record) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(record->exStyle);
  return 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  LONG previous = 0;
  bool styleChanged = false;
  winapi::UpdateWindowRecord(window, [&](winapi::WindowRecord& record) {
    DWORD* word = index == GWL_STYLE ? &record.style : index == GWL_EXSTYLE ? &record.exStyle
                                                                            : nullptr;
    // An index other than the two style words changes nothing, and the call returns 0.
    if (word == nullptr) return;
    previous = static_cast<LONG>(*word);
    *word = static_cast<DWORD>(value);
    styleChanged = index == GWL_STYLE;
  });
  // Runs after the update, because MirrorStyleChange judges from the stored style whether the
  // window is a frame.
  if (styleChanged) {
    winapi::MirrorStyleChange(window, static_cast<DWORD>(previous), static_cast<DWORD>(value));
  }
  return previous;
}

// Climbs from child to parent until the first window without WS_CHILD; every window on the way
// must have WS_VISIBLE. A visible child in a hidden frame is therefore not visible, while a popup
// is judged by its own style, not its owner's. A child whose parent is missing counts as hidden.
BOOL IsWindowVisible(HWND window) {
  auto record = FindWindowRecord(window);
  while (record) {
    if ((record->style & WS_VISIBLE) == 0) return FALSE;
    if ((record->style & WS_CHILD) == 0) return TRUE;
    record = FindWindowRecord(record->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND window) {
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_MINIMIZE) != 0 ? TRUE
                                                                                    : FALSE;
}

// The same field holds a child's parent and another window's owner, so either may be returned.
HWND GetParent(HWND window) {
  auto record = FindWindowRecord(window);
  return record ? record->parent : nullptr;
}

int GetClassNameA(HWND window, LPSTR buffer, int bufferSize) {
  auto record = FindWindowRecord(window);
  return record ? CopyText(record->className, buffer, bufferSize) : 0;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize) {
  auto record = FindWindowRecord(window);
  return record ? CopyText(record->title, buffer, bufferSize) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // CreateWindowExA takes 0 here as a refusal, so a procedure that passes messages on needs this
    // TRUE. For WM_CREATE the default 0 lets creation go on.
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    default:
      return 0;
  }
}

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
  // The program is its one module; resources are compiled into it.
  if (moduleName != nullptr) return nullptr;
  return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x00400000));
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  auto record = FindWindowRecord(window);
  if (!record) return 0;
  // The same number for every window, so it cannot tell processes apart.
  if (processId != nullptr) *processId = 1;
  return record->queue->ThreadId();
}

// The first call on a thread also makes and registers its queue, so the id can be used with
// PostThreadMessageA at once.
DWORD GetCurrentThreadId() { return winapi::ThreadQueue::ForCurrentThread()->ThreadId(); }

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = winapi::ThreadQueue::ForThread(threadId);
  // The thread has not made a queue yet, or its queue is gone.
  if (!queue) return FALSE;
  queue->Post(MSG{nullptr, message, wParam, lParam, 0, {0, 0}});
  return TRUE;
}
