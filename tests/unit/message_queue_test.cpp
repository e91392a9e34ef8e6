// The rules of the message queues: who handles a message, when, on which thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/winapi/message.h"
#include "platform/winapi/thread_queue.h"
#include "platform/winapi/window.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_desktop.h"

using testing_support::CreateRecordingWindow;
using testing_support::ReactTo;
using testing_support::ReceivedBy;
using testing_support::ReceivedMessage;

namespace {

// Exercises sending, posting, timers, broadcasts and window creation with real threads, then
// compares what each recording window received. A sent message runs the window's procedure on the
// owning thread and brings back its result; a posted one waits until that thread fetches and
// dispatches it. Windows belong to the thread that created them, so a second thread with its own
// window and loop plays the other side where one is needed. Numbers from WM_APP upwards are left
// to applications, so these two clash with no system message.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPong = WM_APP + 2;
constexpr auto kWatchdog = std::chrono::seconds(10);

// Runs `work` on a thread of its own that owns a window and a message loop.
class OtherThread {
 public:
  OtherThread() {
    // Started in the body and not in the initialiser list, because m_ready and m_window are
    // declared after m_thread and would not exist yet.
    m_thread = std::thread([this] {
      m_window = CreateRecordingWindow();
      // Runs on the window's own thread, which is the one that may destroy it and the one whose
      // loop the quit message has to end.
      ReactTo(m_window, WM_CLOSE, [this](WPARAM, LPARAM) {
        DestroyWindow(m_window);
        PostQuitMessage(0);
        return 0;
      });
      // Set only after the window and its reaction exist. The constructor waits for it, so
      // Window() never gives a handle that is still null or half prepared.
      m_ready.set_value();
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    m_ready.get_future().wait();
  }
  ~OtherThread() {
    // Posted, so the other thread does the closing itself; the join then waits for its loop to
    // end.
    PostMessageA(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
  }
  HWND Window() const { return m_window; }

 private:
  std::thread m_thread;
  std::promise<void> m_ready;
  HWND m_window = nullptr;
};

// GetMessageA with a watchdog, so a lost wake-up fails fast instead of hanging.
MSG NextMessage() {
  HWND watchdog = CreateRecordingWindow();
  // The watchdog is a timer of this thread, so it wakes the same GetMessageA that would otherwise
  // wait for ever.
  SetTimer(watchdog, 99, static_cast<UINT>(std::chrono::milliseconds(kWatchdog).count()), nullptr);
  MSG msg{};
  GetMessageA(&msg, nullptr, 0, 0);
  EXPECT_FALSE(msg.hwnd == watchdog && msg.message == WM_TIMER) << "no message arrived in time";
  // Takes the timer along, so it cannot tick into a later wait.
  DestroyWindow(watchdog);
  return msg;
}

class MessageQueueTest : public ::testing::Test {
 protected:
  testing_support::ScriptedDesktop m_desktop;
};

TEST_F(MessageQueueTest, SendToOwnThreadCallsTheProcedureAtOnce) {
  HWND window = CreateRecordingWindow();
  ReactTo(window, kPing, [](WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); });
  // No message loop runs in this test, so 42 can come only from a direct call of the procedure.
  EXPECT_EQ(SendMessageA(window, kPing, 40, 2), 42);
  EXPECT_EQ(ReceivedBy(window), (std::vector<ReceivedMessage>{{kPing, 40, 2}}));
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, SendToAnotherThreadWaitsForItsAnswer) {
  OtherThread other;
  std::thread::id handledOn;
  ReactTo(other.Window(), kPing, [&](WPARAM w, LPARAM) {
    handledOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w * 2);
  });
  EXPECT_EQ(SendMessageA(other.Window(), kPing, 21, 0), 42);
  // The send returns only after the handler has, so handledOn can be read here without a lock.
  EXPECT_NE(handledOn, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, WaitingSenderStillAnswersMessagesSentToIt) {
  OtherThread other;
  HWND mine = CreateRecordingWindow();
  ReactTo(mine, kPong, [](WPARAM, LPARAM) { return LRESULT{7}; });
  // The other thread, while handling our send, sends back to us.
  ReactTo(other.Window(), kPing, [mine](WPARAM, LPARAM) { return SendMessageA(mine, kPong, 0, 0) + 1; });
  // This thread is blocked in its send when kPong arrives. It has to answer with 7 while waiting,
  // and the other thread adds 1; otherwise each would wait for the other for ever.
  EXPECT_EQ(SendMessageA(other.Window(), kPing, 0, 0), 8);
  DestroyWindow(mine);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesGetMessage) {
  HWND window = CreateRecordingWindow();
  // The post may come before or after the wait begins; both must deliver it.
  std::thread poster([window] { PostMessageA(window, kPing, 5, 6); });
  const MSG msg = NextMessage();
  poster.join();
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.message, kPing);
  EXPECT_EQ(msg.wParam, 5u);
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, SentMessagesComeBeforePostedOnesAndQuitComesLast) {
  HWND window = CreateRecordingWindow();
  // Quit is asked for first on purpose, to show that it still waits for the posted messages.
  PostQuitMessage(3);
  PostMessageA(window, kPing, 1, 0);
  PostMessageA(window, kPing, 2, 0);
  std::thread sender([&] { SendMessageA(window, kPong, 0, 0); });
  const auto queue = winapi::ThreadQueue::ForCurrentThread();
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  // Only looks at the queue. Fetching a message here would already answer the send and spoil the
  // order under test.
  while (!queue->HasSentMessages() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  if (!queue->HasSentMessages()) {
    ADD_FAILURE() << "the send never reached this thread's queue";
    winapi::PumpPendingMessages();  // answer it, should it come late, so the sender ends
  }

  // GetMessageA handles the sent kPong inside itself and never returns it. It then returns the two
  // posted messages in order, and ends the loop with WM_QUIT, whose wParam is the exit code 3.
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  // Joined only after the loop, since the sender is blocked until its message has been handled.
  sender.join();
  EXPECT_EQ(ReceivedBy(window),
            (std::vector<ReceivedMessage>{{kPong, 0, 0}, {kPing, 1, 0}, {kPing, 2, 0}}));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, TimerTicksUntilKilledAndALateTimerDoesNotBurst) {
  constexpr auto kInterval = std::chrono::milliseconds(100);
  HWND window = CreateRecordingWindow();
  ASSERT_EQ(SetTimer(window, 4567, static_cast<UINT>(kInterval.count()), nullptr), 4567u);
  for (int tick = 0; tick < 3; ++tick) {
    const MSG msg = NextMessage();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 4567u);
  }
  // Several intervals pass unattended. The late tick comes at once, and the
  // next one a whole interval after it was taken, not in a burst. Only lower
  // bounds on time are checked: a busy machine makes them larger, never smaller.
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + 5 * kInterval);
  // Taken before the late tick is fetched. That tick may come at once, but the second one needs a
  // full 100 ms more; a burst would deliver both in far less.
  const auto beforeLateTick = std::chrono::steady_clock::now();
  EXPECT_EQ(NextMessage().message, WM_TIMER);
  EXPECT_EQ(NextMessage().message, WM_TIMER);
  EXPECT_GE(std::chrono::steady_clock::now() - beforeLateTick, kInterval);

  EXPECT_TRUE(KillTimer(window, 4567));
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(window, 4567));
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, TimerNeedsAWindowOfTheCallingThread) {
  OtherThread other;
  // Refused although the window exists, because another thread owns it; the handle below names no
  // window at all.
  EXPECT_EQ(SetTimer(other.Window(), 1, 10, nullptr), 0u);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x1234), 1, 10, nullptr), 0u);
}

TEST_F(MessageQueueTest, DestroyedWindowLosesItsTimersAndItsHandle) {
  HWND window = CreateRecordingWindow();
  SetTimer(window, 1, 10, nullptr);
  DestroyWindow(window);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(KillTimer(window, 1));
  EXPECT_FALSE(PostMessageA(window, kPing, 0, 0));
  EXPECT_EQ(SendMessageA(window, kPing, 0, 0), 0);
}

TEST_F(MessageQueueTest, BroadcastReachesTopLevelWindowsOfEveryThreadButNoChildren) {
  OtherThread other;
  HWND topLevel = CreateRecordingWindow(WS_POPUP);
  HWND child = CreateRecordingWindow(WS_CHILD, topLevel);
  // A broadcast send returns after the windows have handled it, so the records can be compared
  // straight away, the other thread's included.
  SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 47, 0);
  const std::vector<ReceivedMessage> expected{{WM_SETTINGCHANGE, 47, 0}};
  EXPECT_EQ(ReceivedBy(topLevel), expected);
  EXPECT_EQ(ReceivedBy(other.Window()), expected);
  EXPECT_TRUE(ReceivedBy(child).empty());
  DestroyWindow(topLevel);
  EXPECT_FALSE(IsWindow(child)) << "children go with their parent";
}

TEST(RegisteredMessageTest, SameNameSameNumberWhateverItsCase) {
  const UINT first = RegisterWindowMessageA("TaskbarCreated");
  // Registered messages are numbered from 0xC000 to 0xFFFF, above the range used for kPing and
  // kPong. Zero means failure, as for the empty name below.
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("taskbarcreated"), first);
  EXPECT_NE(RegisterWindowMessageA("SomethingElse"), first);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(MessageQueueTest, CreationRefusedByTheWindowLeavesNoWindow) {
  HWND probe = CreateRecordingWindow();
  DestroyWindow(probe);
  WNDCLASSA refusing{};
  refusing.lpszClassName = "RefusesCreation";
  refusing.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // Answering -1 to WM_CREATE makes CreateWindowExA destroy the new window and return null.
    return m == WM_CREATE ? -1 : DefWindowProcA(w, m, wp, lp);
  };
  RegisterClassA(&refusing);
  EXPECT_EQ(CreateWindowExA(0, "RefusesCreation", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  // An unregistered class fails earlier, before there is a procedure to ask.
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

}  // namespace
