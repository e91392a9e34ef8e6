/*
 * Gives each thread one queue that other threads fill under its mutex and the owning thread
 * empties. A message sent across threads is a shared SentMessage: Send puts it in the receiver's
 * queue, the receiver runs it in HandleSentMessages, and Answer writes the result under the
 * sender's mutex, where AwaitAnswer is waiting for it. Arrivals raise m_signalled and the waits
 * lower it again, so a wait may end with nothing to take and its caller has to look again.
 */
#include "platform/winapi/thread_queue.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/host/host.h"

namespace winapi {
namespace {

// Shorter intervals are raised to this. With an interval of 0 a timer would be due at every look.
constexpr auto kMinimumTimerInterval = std::chrono::milliseconds(10);

std::mutex& QueuesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Weak, so a queue goes away with its thread and the windows that hold it.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& QueuesById() {
  static std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
  return queues;
}

// Ids start at 1, which leaves 0 for GetWindowThreadProcessId to report a missing window.
DWORD NewThreadId() {
  static std::atomic<DWORD> next{1};
  return next.fetch_add(1);
}

}  // namespace

// Set once the thread's own queue has gone with its thread-local storage;
// trivially destructible, so it can still be read during static destruction.
thread_local bool t_queueGone = false;

// The destructor body runs before the member is released, so code that asks for a queue during
// that release already sees t_queueGone.
struct ThreadQueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~ThreadQueueHolder() { t_queueGone = true; }
};

// A queue made after t_queueGone is set is not entered in QueuesById, and each such call gets a
// new id, so ForThread cannot find it.
std::shared_ptr<ThreadQueue> ThreadQueue::ForCurrentThread() {
  // Objects destroyed at exit (after the thread's storage) still get a queue,
  // one that owns no window, so their calls fail cleanly.
  if (t_queueGone) return std::shared_ptr<ThreadQueue>(new ThreadQueue(NewThreadId()));
  thread_local ThreadQueueHolder holder;
  if (!holder.queue) {
    // The constructor is private, so std::make_shared could not call it.
    holder.queue.reset(new ThreadQueue(NewThreadId()));
    std::lock_guard lock(QueuesMutex());
    QueuesById()[holder.queue->ThreadId()] = holder.queue;
  }
  return holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::ForThread(DWORD threadId) {
  std::lock_guard lock(QueuesMutex());
  auto found = QueuesById().find(threadId);
  // An entry outlives its queue; lock() then gives null, the same answer as for an unknown id.
  return found == QueuesById().end() ? nullptr : found->second.lock();
}

void ThreadQueue::Wake() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so a waiter cannot test the flag, miss this change and then fall
    // asleep.
    m_signalled = true;
  }
  m_changed.notify_all();
  // A queue that waits in the host's event loop is not sleeping on m_changed, so the host has to
  // be woken as well.
  if (m_waitsThroughHost && host::IsInstalled()) host::Current().Wake();
}

void ThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(m_mutex);
    m_posted.push_back(msg);
  }
  Wake();
}

void ThreadQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(m_mutex);
    // There is one slot, so a second call before TakeReady has taken the first replaces its exit
    // code.
    m_quitCode = exitCode;
  }
  Wake();
}

void ThreadQueue::Send(const std::shared_ptr<SentMessage>& sent) {
  {
    std::lock_guard lock(m_mutex);
    m_sent.push_back(sent);
  }
  Wake();
}

// Runs on the receiver's thread but locks the sender's queue, since that mutex guards `done`. The
// result is written before the lock is released, so a sender that sees `done` also sees the
// result.
void ThreadQueue::Answer(SentMessage& sent, LRESULT result) {
  ThreadQueue& sender = *sent.sender;
  {
    std::lock_guard lock(sender.m_mutex);
    sent.result = result;
    sent.done = true;
    sender.m_signalled = true;
  }
  // AwaitAnswer sleeps on m_changed even when the sender's queue waits through the host, so the
  // host needs no wake here.
  sender.m_changed.notify_all();
}

bool ThreadQueue::AwaitAnswer(const SentMessage& sent, std::optional<Clock::duration> timeout) {
  const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  for (;;) {
    // Messages sent to this thread meanwhile are answered, or two threads
    // sending to each other would wait for ever.
    HandleSentMessages();
    std::unique_lock lock(m_mutex);
    if (sent.done) return true;
    // A message can arrive between the last look in HandleSentMessages and this lock; it is
    // handled before sleeping.
    if (!m_sent.empty()) continue;
    // Tested after `done`, so an answer that is already there counts even when the deadline has
    // passed. With a timeout of 0 the waiting messages are still handled once.
    if (Clock::now() >= deadline) return false;
    m_changed.wait_until(lock, deadline, [&] { return m_signalled; });
    // A posted message may have raised the flag. Lowering it loses no message, because WaitForWork
    // looks at the queues before it sleeps.
    m_signalled = false;
  }
}

bool ThreadQueue::HandleSentMessages() {
  bool handledAny = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(m_mutex);
      if (m_sent.empty()) return handledAny;
      sent = std::move(m_sent.front());
      // Taken out before it is handled, so a nested AwaitAnswer inside the procedure does not run
      // it a second time.
      m_sent.pop_front();
    }
    handledAny = true;
    const LRESULT result = SendMessageA(sent->window, sent->message, sent->wParam, sent->lParam);
    Answer(*sent, result);
  }
}

bool ThreadQueue::HasSentMessages() {
  std::lock_guard lock(m_mutex);
  return !m_sent.empty();
}

// Posted messages come first, then the quit code, then timers. After PostQuit(3) and a later Post,
// the posted message is taken first and WM_QUIT with wParam 3 next. Sent messages are not looked
// at here, and `msg` is cleared even when nothing is ready.
bool ThreadQueue::TakeReady(MSG& msg) {
  std::lock_guard lock(m_mutex);
  const auto now = Clock::now();
  msg = MSG{};
  if (!m_posted.empty()) {
    msg = m_posted.front();
    m_posted.pop_front();
    return true;
  }
  if (m_quitCode) {
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(*m_quitCode);
    m_quitCode.reset();
    return true;
  }
  return TakeDueTimer(msg, now);
}

// The caller holds m_mutex. The first due timer in list order is taken, not the one longest
// overdue. With an interval of 100 ms, due at 1000 and looked at only at 1350, it gives one
// message and is next due at 1450.
bool ThreadQueue::TakeDueTimer(MSG& msg, Clock::time_point now) {
  for (Timer& timer : m_timers) {
    if (timer.due > now) continue;
    // A late timer is rescheduled from now: it never arrives as a burst.
    timer.due = now + timer.interval;
    msg.hwnd = timer.window;
    msg.message = WM_TIMER;
    msg.wParam = timer.id;
    msg.lParam = reinterpret_cast<LPARAM>(timer.proc);
    return true;
  }
  return false;
}

// The caller holds m_mutex. Without timers the result is the end of the clock's range, so only a
// signal ends the wait.
Clock::time_point ThreadQueue::NextTimerDue() const {
  auto next = Clock::time_point::max();
  for (const Timer& timer : m_timers) next = std::min(next, timer.due);
  return next;
}

void ThreadQueue::WaitForWork() {
  std::unique_lock lock(m_mutex);
  // Checked under the lock that the wait then takes over, so nothing can slip in between unseen.
  if (!m_posted.empty() || !m_sent.empty() || m_quitCode) return;
  WaitUntil(lock, NextTimerDue());
}

void ThreadQueue::WaitUntil(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
  if (m_waitsThroughHost && host::IsInstalled()) {
    if (m_signalled) {
      m_signalled = false;
      return;
    }
    // Other threads need the mutex to post or wake, so it is not held inside the host's loop. The
    // caller gets it back locked.
    lock.unlock();
    host::Current().WaitForEvents(deadline);
    lock.lock();
    m_signalled = false;
    return;
  }
  m_changed.wait_until(lock, deadline, [this] { return m_signalled; });
  m_signalled = false;
}

UINT_PTR ThreadQueue::SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  const auto interval =
      std::max<Clock::duration>(std::chrono::milliseconds(elapse), kMinimumTimerInterval);
  {
    std::lock_guard lock(m_mutex);
    // A timer without a window ignores the id passed in and gets a new number, so it is added
    // instead of replacing an earlier one.
    if (window == nullptr) id = m_nextThreadTimerId++;
    auto existing = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
      return timer.window == window && timer.id == id;
    });
    const Timer timer{window, id, interval, Clock::now() + interval, proc};
    // The same window and id restart the timer with the new interval and procedure, keeping its
    // place in the list.
    if (existing != m_timers.end()) {
      *existing = timer;
    } else {
      m_timers.push_back(timer);
    }
  }
  Wake();
  return id;
}

// WM_TIMER is made on demand in TakeDueTimer and not stored in m_posted, so a killed timer leaves
// no tick behind.
bool ThreadQueue::KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard lock(m_mutex);
  const auto removed = std::erase_if(
      m_timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  return removed > 0;
}

void ThreadQueue::KillTimersOf(HWND window) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == window; });
}

}  // namespace winapi
