// The message queue of one thread: sent messages, posted messages, the quit
// flag and the timers. Internal to the stand-in.
//
// Threading: Post, Send, PostQuit and Wake may be called from any thread; the
// rest only by the owning thread. Nothing is dispatched while the lock is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/winapi/message.h"
#include "platform/winapi/types.h"

namespace winapi {

using Clock = std::chrono::steady_clock;

class ThreadQueue;

// A message handed to another thread by SendMessageA, waiting for its answer.
struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue lock
  std::shared_ptr<ThreadQueue> sender;
};

class ThreadQueue {
 public:
  // The calling thread's queue, made on first use.
  static std::shared_ptr<ThreadQueue> ForCurrentThread();
  static std::shared_ptr<ThreadQueue> ForThread(DWORD threadId);

  DWORD ThreadId() const { return m_threadId; }
  // This queue waits inside the desktop host's event loop from now on.
  void WaitThroughHost() { m_waitsThroughHost = true; }

  void Post(const MSG& msg);
  void PostQuit(int exitCode);
  // Queues a message for this thread; the caller waits with AwaitAnswer.
  void Send(const std::shared_ptr<SentMessage>& sent);
  // Called by the sender's thread: handles messages sent to it meanwhile.
  // Returns false when `timeout` passed without an answer.
  bool AwaitAnswer(const SentMessage& sent, std::optional<Clock::duration> timeout);
  void Answer(SentMessage& sent, LRESULT result);

  // Handles every sent message waiting now; true if there was any.
  bool HandleSentMessages();
  // Whether a sent message waits to be handled. Any thread.
  bool HasSentMessages();
  // Takes the next posted message, WM_QUIT or due timer; false when nothing is ready.
  bool TakeReady(MSG& msg);
  // Sleeps until something arrives or the next timer is due.
  void WaitForWork();
  void Wake();

  UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool KillTimer(HWND window, UINT_PTR id);
  void KillTimersOf(HWND window);

 private:
  struct Timer {
    HWND window;
    UINT_PTR id;
    Clock::duration interval;
    Clock::time_point due;
    TIMERPROC proc;
  };

  explicit ThreadQueue(DWORD threadId) : m_threadId(threadId) {}
  bool TakeDueTimer(MSG& msg, Clock::time_point now);
  Clock::time_point NextTimerDue() const;
  void WaitUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);

  const DWORD m_threadId;
  bool m_waitsThroughHost = false;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled = false;
  std::deque<std::shared_ptr<SentMessage>> m_sent;
  std::deque<MSG> m_posted;
  std::optional<int> m_quitCode;
  std::vector<Timer> m_timers;
  UINT_PTR m_nextThreadTimerId = 1;
};

}  // namespace winapi
