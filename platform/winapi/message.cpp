/*
 * Routes messages to the queue of the thread that owns the window. A send within one thread is a
 * direct procedure call; across threads it is queued and the sender waits for the answer. Posts
 * only join the queue, and GetMessageA or PumpPendingMessages takes them out later for
 * DispatchMessageA to hand to the procedure. Timers live in the calling thread's queue.
 */
#include "platform/winapi/message.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/winapi/sync.h"
#include "platform/winapi/window_table.h"

namespace {

using winapi::ThreadQueue;

// A broadcast never hangs the sender on a thread that stopped answering.
constexpr auto kBroadcastAnswerTimeout = std::chrono::seconds(5);

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     std::optional<winapi::Clock::duration> timeout) {
  auto record = winapi::FindWindowRecord(window);
  if (!record) return 0;
  auto current = ThreadQueue::ForCurrentThread();
  // Queuing here would make the thread wait for an answer only it can give.
  if (record->queue == current) return record->procedure(window, message, wParam, lParam);

  // Shared between sender and receiving queue, so a sender that gives up on a timeout does not
  // leave the queue with a dangling message.
  auto sent = std::make_shared<winapi::SentMessage>();
  *sent = winapi::SentMessage{window, message, wParam, lParam, 0, false, current};
  record->queue->Send(sent);
  current->AwaitAnswer(*sent, timeout);
  return sent->result;
}

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != HWND_BROADCAST) return SendToWindow(window, message, wParam, lParam, {});
  for (HWND topLevel : winapi::TopLevelWindows()) {
    // The limit applies per window: three windows on threads that do not answer can hold the
    // sender for 15 seconds. Answers are discarded.
    SendToWindow(topLevel, message, wParam, lParam, kBroadcastAnswerTimeout);
  }
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    // Recurses with real handles, so it goes one level deep; a window that vanished meanwhile is
    // skipped without failing the broadcast.
    for (HWND topLevel : winapi::TopLevelWindows()) PostMessageA(topLevel, message, wParam, lParam);
    return TRUE;
  }
  const MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}};
  // Without a window the message goes to the calling thread's own queue, and DispatchMessageA
  // finds no procedure for it.
  if (window == nullptr) {
    ThreadQueue::ForCurrentThread()->Post(msg);
    return TRUE;
  }
  auto record = winapi::FindWindowRecord(window);
  if (!record) return FALSE;
  record->queue->Post(msg);
  return TRUE;
}

// Only the unfiltered form is supported: the program's loops take every message.
BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT) {
  if (msg == nullptr) return -1;
  auto queue = ThreadQueue::ForCurrentThread();
  for (;;) {
    // Repeated after each wake-up, so threads waiting on a send are answered before posted
    // messages are taken.
    queue->HandleSentMessages();
    if (queue->TakeReady(*msg)) return msg->message == WM_QUIT ? FALSE : TRUE;
    queue->WaitForWork();
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // SetTimer's callback travels in lParam; when present it replaces the window procedure, and no
  // window is needed.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  auto record = winapi::FindWindowRecord(msg->hwnd);
  // A procedure runs only on its window's thread, so a message for another thread's window is
  // dropped.
  if (!record || record->queue != ThreadQueue::ForCurrentThread()) return 0;
  return record->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) { ThreadQueue::ForCurrentThread()->PostQuit(exitCode); }

UINT RegisterWindowMessageA(LPCSTR name) {
  if (name == nullptr || *name == '\0') return 0;
  // Function-local, because messages are registered during static initialisation.
  static std::mutex mutex;
  static std::map<std::string, UINT> registered;
  static UINT next = 0xC000;
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::lock_guard lock(mutex);
  // An existing name keeps its number and next stays put: "Foo" gets 0xC000, "FOO" gets 0xC000
  // again, and "Bar" gets 0xC001.
  auto [entry, added] = registered.emplace(key, next);
  if (added) ++next;
  return entry->second;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto current = ThreadQueue::ForCurrentThread();
  if (window != nullptr) {
    auto record = winapi::FindWindowRecord(window);
    // A timer belongs to the thread of its window.
    if (!record || record->queue != current) return 0;
  }
  return current->SetTimer(window, id, elapse, proc);
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  return ThreadQueue::ForCurrentThread()->KillTimer(window, id) ? TRUE : FALSE;
}

namespace winapi {

void HandleSentMessages() { ThreadQueue::ForCurrentThread()->HandleSentMessages(); }

bool PumpPendingMessages() {
  auto queue = ThreadQueue::ForCurrentThread();
  MSG msg;
  for (;;) {
    queue->HandleSentMessages();
    if (!queue->TakeReady(msg)) return true;
    // WM_QUIT is consumed here and not posted again, so the caller must act on false.
    if (msg.message == WM_QUIT) return false;
    DispatchMessageA(&msg);
  }
}

}  // namespace winapi

namespace winapi {
void WaitThroughHostOnThisThread() { ThreadQueue::ForCurrentThread()->WaitThroughHost(); }
}  // namespace winapi
