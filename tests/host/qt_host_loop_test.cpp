// The Qt host's event loop under the stand-in's message queues: the main
// thread's GetMessageA waits inside Qt's loop, other threads wake it, timers
// fire from the queue's deadlines, and message boxes block only the thread
// that asked for them while sent messages are still answered.
//
// One QtHost (which owns the QApplication) serves the whole test program; it
// is made before the first test, on the main thread, which is Qt's GUI thread
// and the user-interface thread here.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/host/qt/qt_host.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"
#include "tests/host/qt_desktop.h"
#include "tests/support/recording_window.h"

using testing_support::CreateRecordingWindow;
using testing_support::ReactTo;

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kAsk = WM_APP + 2;
constexpr UINT kBoxShown = WM_APP + 3;
constexpr UINT kWorkerAnswered = WM_APP + 4;
constexpr UINT kSendReturned = WM_APP + 5;
constexpr UINT_PTR kWatchdogTimer = 99;
constexpr auto kWatchdog = std::chrono::seconds(10);

host::qt::QtHost* g_host = nullptr;

// The visible message box, if one is open; GUI thread.
QMessageBox* OpenMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

bool ClickOkOnOpenBox() {
  QMessageBox* box = OpenMessageBox();
  if (box == nullptr || box->button(QMessageBox::Ok) == nullptr) return false;
  box->button(QMessageBox::Ok)->click();
  return true;
}

// Calls `shown` on the GUI thread each time a message box is shown.
class MessageBoxShowWatch : public QObject {
 public:
  explicit MessageBoxShowWatch(std::function<void()> shown) : m_shown(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  ~MessageBoxShowWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) m_shown();
    return false;
  }

 private:
  std::function<void()> m_shown;
};

class QtHostLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    g_host = &testing_support::TheQtHost();
    m_window = CreateRecordingWindow();
    m_watchdogWindow = CreateRecordingWindow();
  }
  void TearDown() override {
    DestroyWindow(m_watchdogWindow);
    DestroyWindow(m_window);
  }

  // GetMessageA with a watchdog timer, so a lost wake-up fails fast instead
  // of hanging. Empty when the watchdog fired first: a message that was
  // only found when the watchdog woke the loop counts as lost too.
  std::optional<MSG> NextMessage() {
    const auto watchdogDue = std::chrono::steady_clock::now() + kWatchdog;
    SetTimer(m_watchdogWindow, kWatchdogTimer,
             static_cast<UINT>(std::chrono::milliseconds(kWatchdog).count()), nullptr);
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    KillTimer(m_watchdogWindow, kWatchdogTimer);
    if (got <= 0 || std::chrono::steady_clock::now() >= watchdogDue) return std::nullopt;
    return msg;
  }

  // The next message for the test window with `message`, skipping others.
  std::optional<MSG> NextMessageOf(UINT message) {
    for (;;) {
      std::optional<MSG> msg = NextMessage();
      if (!msg) return std::nullopt;
      if (msg->hwnd == m_window && msg->message == message) return msg;
    }
  }

  // The one Qt host, installed for each test, as other host tests do.
  testing_support::QtDesktop m_desktop;
  HWND m_window = nullptr;
  HWND m_watchdogWindow = nullptr;
};

TEST_F(QtHostLoopTest, PostFromAnotherThreadWakesGetMessageWaitingInQtsLoop) {
  // The thread starts from a Qt timer, so it exists only if Qt's loop runs
  // while GetMessageA waits.
  std::thread poster;
  bool qtLoopRan = false;
  QTimer::singleShot(20, [&] {
    qtLoopRan = true;
    poster = std::thread([this] { PostMessageA(m_window, kPing, 7, 11); });
  });

  std::optional<MSG> msg = NextMessage();
  if (poster.joinable()) poster.join();

  ASSERT_TRUE(msg) << "the posted message did not wake GetMessageA";
  EXPECT_TRUE(qtLoopRan);
  EXPECT_EQ(msg->hwnd, m_window);
  EXPECT_EQ(msg->message, kPing);
  EXPECT_EQ(msg->wParam, 7u);
  EXPECT_EQ(msg->lParam, 11);
}

TEST_F(QtHostLoopTest, TimersTickFromTheQueuesDeadlinesWhileQtsLoopRuns) {
  constexpr UINT_PTR kTimer = 5;
  constexpr int kTicks = 5;
  int qtTimerRuns = 0;
  QTimer qtTimer;
  QObject::connect(&qtTimer, &QTimer::timeout, [&] { ++qtTimerRuns; });
  qtTimer.start(5);
  ASSERT_EQ(SetTimer(m_window, kTimer, 20, nullptr), kTimer);

  int ticks = 0;
  while (ticks < kTicks) {
    std::optional<MSG> msg = NextMessageOf(WM_TIMER);
    ASSERT_TRUE(msg) << "only " << ticks << " ticks arrived";
    EXPECT_EQ(msg->wParam, kTimer);
    ++ticks;
  }
  KillTimer(m_window, kTimer);
  EXPECT_GT(qtTimerRuns, 0) << "Qt's own timers did not run while GetMessageA waited";
}

TEST_F(QtHostLoopTest, MessageBoxOfAWorkerBlocksOnlyTheWorker) {
  MessageBoxShowWatch watch([this] { PostMessageA(m_window, kBoxShown, 0, 0); });
  ReactTo(m_window, kAsk, [](WPARAM w, LPARAM l) { return static_cast<LRESULT>(w * l); });

  std::promise<host::MessageBoxAnswer> workerAnswer;
  std::future<host::MessageBoxAnswer> workerAnswered = workerAnswer.get_future();
  std::thread worker([&] {
    const auto answer = g_host->ShowMessageBox("Hmm...", "brelo", host::MessageBoxIcon::None,
                                               host::MessageBoxButtons::Ok);
    workerAnswer.set_value(answer);
    PostMessageA(m_window, kWorkerAnswered, static_cast<WPARAM>(answer), 0);
  });

  if (!NextMessageOf(kBoxShown)) {
    // The worker waits for a box that never came; it cannot be joined.
    worker.detach();
    FAIL() << "the worker's box did not open";
  }
  EXPECT_NE(workerAnswered.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  // While the box is open, a third thread posts and sends to the UI thread;
  // the send is answered inside GetMessageA, and the answer is posted back.
  std::thread third([this] {
    PostMessageA(m_window, kPing, 1, 2);
    const LRESULT result = SendMessageA(m_window, kAsk, 6, 7);
    PostMessageA(m_window, kSendReturned, static_cast<WPARAM>(result), 0);
  });
  EXPECT_TRUE(NextMessageOf(kPing)) << "the UI thread stopped taking posted messages";
  const std::optional<MSG> sendReturned = NextMessageOf(kSendReturned);
  EXPECT_TRUE(sendReturned) << "a cross-thread send was not answered while the box was open";
  if (sendReturned) {
    EXPECT_EQ(sendReturned->wParam, 42u);
  }
  EXPECT_NE(workerAnswered.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  const bool clicked = ClickOkOnOpenBox();
  EXPECT_TRUE(clicked) << "the worker's box is not open";
  const std::optional<MSG> answered = clicked ? NextMessageOf(kWorkerAnswered) : std::nullopt;
  if (!sendReturned) winapi::HandleSentMessages();  // frees a sender left waiting
  third.join();
  if (!answered) {
    worker.detach();  // still waiting for a box nobody can press
    FAIL() << "the worker did not get its answer";
  }
  worker.join();
  EXPECT_EQ(static_cast<host::MessageBoxAnswer>(answered->wParam), host::MessageBoxAnswer::Ok);
  EXPECT_EQ(workerAnswered.get(), host::MessageBoxAnswer::Ok);
}

TEST_F(QtHostLoopTest, MessageBoxOnTheUiThreadStillAnswersSentMessages) {
  std::thread::id answeredOn;
  ReactTo(m_window, kAsk, [&](WPARAM w, LPARAM l) {
    answeredOn = std::this_thread::get_id();
    return static_cast<LRESULT>(w + l);
  });
  // Once the box shows, another thread sends to the UI thread, then asks the
  // GUI thread to press OK.
  std::atomic<LRESULT> sendResult{0};
  std::thread sender;
  MessageBoxShowWatch watch([&] {
    if (sender.joinable()) return;
    sender = std::thread([&] {
      sendResult = SendMessageA(m_window, kAsk, 40, 2);
      QMetaObject::invokeMethod(qApp, [] { ClickOkOnOpenBox(); }, Qt::QueuedConnection);
    });
  });
  // The send may never be answered: then close the box anyway and fail.
  bool watchdogFired = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    watchdogFired = true;
    ClickOkOnOpenBox();
  });
  watchdog.start(std::chrono::milliseconds(kWatchdog));

  const auto answer = g_host->ShowMessageBox("Question", "brelo", host::MessageBoxIcon::None,
                                             host::MessageBoxButtons::Ok);
  watchdog.stop();
  if (watchdogFired) winapi::HandleSentMessages();  // frees a sender left waiting
  if (sender.joinable()) sender.join();

  EXPECT_FALSE(watchdogFired) << "the send was not answered while the box was open";
  EXPECT_EQ(answer, host::MessageBoxAnswer::Ok);
  EXPECT_EQ(sendResult.load(), 42);
  EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

}  // namespace
