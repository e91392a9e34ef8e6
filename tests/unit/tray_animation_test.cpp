// The tray icon's animation: the order of its steps, the stop rule on clocks
// the test sets (also one set back), ticks that are not its own, a restart
// while it runs, and a hidden or removed icon.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "app/brelo_app.h"
#include "app/main_frame.h"
#include "platform/winapi/variant_time.h"
#include "res/resource.h"
#include "tests/support/scripted_desktop.h"
#include "tray/system_tray.h"

namespace {

using namespace std::chrono_literals;
using host::TrayOperation;

// The timer identifier the tray uses for its animation. The tests send ticks with it themselves
// and wait for no real timer.
constexpr UINT_PTR kAnimationTimer = 4567;

// Clocks the test moves by hand.
struct HandClocks {
  AnimationClock::WallTime wall;
  AnimationClock::MonotonicTime monotonic{};
  // Both readers capture `this`, so the object must stay where it is and outlive any tray that
  // uses the clock.
  AnimationClock Clock() {
    return AnimationClock([this] { return wall; }, [this] { return monotonic; });
  }
  // Real time moves both clocks alike. A test that wants the wall clock set by someone changes
  // `wall` alone.
  void Pass(std::chrono::nanoseconds realTime) {
    wall += std::chrono::duration_cast<AnimationClock::WallTime::duration>(realTime);
    monotonic += realTime;
  }
};

// 15 January 2024, 12:00:10 local time, plus `fraction`.
AnimationClock::WallTime LocalNoonTen(std::chrono::milliseconds fraction) {
  // tm_year counts from 1900, so 124 is 2024, and tm_mon counts from 0. A tm_isdst of -1 lets
  // mktime work out daylight-saving time for the local zone.
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 0;
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 10;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local)) + fraction;
}

class AnimatedTray : public CSystemTray {
 public:
  using CSystemTray::m_animSeconds;
  using CSystemTray::m_animStart;
  using CSystemTray::m_animTimerId;
  using CSystemTray::m_notifyData;
  using CSystemTray::m_savedIcon;
  void UseClock(AnimationClock clock) { m_animClock = std::move(clock); }
  host::TrayIconKey Key() const { return {reinterpret_cast<std::uintptr_t>(m_hWnd), 130}; }
  // SendMessage returns after the tray has handled the tick, so results can be checked right away.
  void Tick(UINT_PTR id = kAnimationTimer) { SendMessageA(m_hWnd, WM_TIMER, id, 0); }
};

class TrayAnimationTest : public ::testing::Test {
 protected:
  TrayAnimationTest() {
    // The clock reads `m_clocks` afresh on each call, so the time can still be set after this
    // line, as the tests do before Start.
    m_tray.UseClock(m_clocks.Clock());
    m_clocks.wall = LocalNoonTen(0ms);
  }
  // The icons have to be loaded before the cycle begins, because BeginIconCycle fails on an empty
  // list. Forgetting the requests last leaves only what the ticks cause.
  void Start() {
    ASSERT_TRUE(m_tray.CreateTrayIcon(TrayIcon()));
    ASSERT_TRUE(m_tray.LoadAnimationIcons());
    ASSERT_TRUE(m_tray.BeginIconCycle());
    Shell().ForgetRequests();
  }
  static HICON TrayIcon() { return LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TRAY_ICON)); }
  host::ScriptedTray& Shell() { return m_desktop.desktop.tray; }
  // The pictures the shell was handed, one per request.
  std::vector<const void*> PicturesShown() const {
    // A null entry is a step that showed a missing icon. The checks inside make sure that a null
    // does not come from a request without a picture.
    std::vector<const void*> pictures;
    for (const auto& request : m_desktop.desktop.tray.Requests()) {
      EXPECT_EQ(request.operation, TrayOperation::Modify);
      EXPECT_TRUE(request.change.picture.has_value());
      EXPECT_FALSE(request.change.tip.has_value()) << "steps carry the icon alone";
      pictures.push_back(request.change.picture ? request.change.picture->handle : nullptr);
    }
    return pictures;
  }

  // The tray is declared last and so destroyed first, while the desktop it talks to and the clocks
  // it reads still exist.
  testing_support::ScriptedDesktop m_desktop;
  HandClocks m_clocks;
  AnimatedTray m_tray;
};

TEST_F(TrayAnimationTest, TheListIsTheTrayIconAndThreeMissingIcons) {
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(131)), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(133)), nullptr);
  Start();
  EXPECT_EQ(m_tray.m_animTimerId, kAnimationTimer);
  // The limit is 2 whole seconds, and the animation ends once the reading has gone past it, at 3.
  EXPECT_EQ(m_tray.m_animSeconds, 2u);
  EXPECT_EQ(m_tray.m_savedIcon, TrayIcon());
}

TEST_F(TrayAnimationTest, TicksStepThroughTheListInOrderAndWrapAround) {
  Start();
  for (int i = 0; i < 8; ++i) m_tray.Tick();
  const void* icon = TrayIcon();
  // The list is the tray icon followed by three nulls. The first tick moves on to the second
  // entry, so the icon itself comes up at ticks 4 and 8.
  EXPECT_EQ(PicturesShown(), (std::vector<const void*>{nullptr, nullptr, nullptr, icon, nullptr,
                                                       nullptr, nullptr, icon}));
  EXPECT_EQ(Shell().Icons().at(m_tray.Key()).iconHandle, icon);
}

TEST_F(TrayAnimationTest, TheStartReadingIsTheLocalTimeOnTheWholeSecond) {
  m_clocks.wall = LocalNoonTen(999ms);
  Start();
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds; the 1
  // after the month is Monday. Zero milliseconds is the point here, since the clock was started at
  // 999.
  SYSTEMTIME noonTen{2024, 1, 1, 15, 12, 0, 10, 0};
  double expected = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&noonTen, &expected));
  EXPECT_DOUBLE_EQ(m_tray.m_animStart, expected);
}

// Started at 12:00:10 plus a fraction; one tick after `realTime` has passed.
struct StopCase {
  const char* name;
  std::chrono::milliseconds startFraction;
  std::chrono::milliseconds realTime;
  std::chrono::seconds wallClockChange;  // applied just after the start
  bool stops;
};

class TrayAnimationStopRule : public TrayAnimationTest,
                              public ::testing::WithParamInterface<StopCase> {};

TEST_P(TrayAnimationStopRule, StopsAtTheFirstTickThreeWholeSecondsOn) {
  const StopCase& c = GetParam();
  m_clocks.wall = LocalNoonTen(c.startFraction);
  Start();
  // Moves the wall clock alone. In SetBackAnHourStillEnds it goes to 11:00:10 and then to
  // 11:00:13, yet 3 s of monotonic time have passed and the animation ends.
  m_clocks.wall += c.wallClockChange;
  m_clocks.Pass(c.realTime);
  m_tray.Tick();

  if (c.stops) {
    EXPECT_EQ(PicturesShown(), (std::vector<const void*>{TrayIcon()})) << "the saved icon, no step";
    EXPECT_EQ(m_tray.m_animTimerId, 0u);
    EXPECT_EQ(m_tray.m_savedIcon, nullptr);
  } else {
    EXPECT_EQ(PicturesShown(), (std::vector<const void*>{nullptr})) << "one step";
    EXPECT_EQ(m_tray.m_animTimerId, kAnimationTimer);
  }
}

// The start fraction counts because readings are whole seconds. Started at 10.999, 2000 ms leads
// to 12.999, which reads :12 and steps; one millisecond more leads to 13.000 and stops. The real
// length therefore depends on where in a second the animation began.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayAnimationStopRule,
    ::testing::Values(
        // Readings 12:00:10, :11 and :12 step; :13 stops.
        StopCase{"ReadingTen", 0ms, 0ms, 0s, false},
        StopCase{"ReadingTwelve", 0ms, 2999ms, 0s, false},
        StopCase{"ReadingThirteen", 0ms, 3000ms, 0s, true},
        StopCase{"LateStartReadingTwelve", 999ms, 2000ms, 0s, false},
        StopCase{"LateStartReadingThirteen", 999ms, 2001ms, 0s, true},
        StopCase{"LongAfter", 0ms, 60000ms, 0s, true},
        // The wall clock moved after the start: the length stays the same.
        StopCase{"SetBackAnHourStillEnds", 0ms, 3000ms, -3600s, true},
        StopCase{"SetBackAnHourStillSteps", 0ms, 1000ms, -3600s, false},
        StopCase{"SetForwardAnHourStillSteps", 0ms, 1000ms, 3600s, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(TrayAnimationTest, AnAnimationOnAClockSetBackEndsAfterAboutThreeSeconds) {
  Start();
  int steps = 0;
  // The bound of 100 ticks, 5 s, keeps the loop finite should the animation fail to end.
  for (int tick = 1; tick <= 100 && m_tray.m_animTimerId != 0; ++tick) {
    if (tick == 10) m_clocks.wall -= 1h;  // the end of daylight-saving time
    m_clocks.Pass(50ms);
    m_tray.Tick();
    // The tick that ends the animation has already cleared the timer and is not counted: 59 ticks
    // of 50 ms make 2.95 s, and the 60th reaches 3 s.
    if (m_tray.m_animTimerId != 0) ++steps;
  }
  EXPECT_EQ(m_tray.m_animTimerId, 0u);
  EXPECT_EQ(steps, 59) << "ticks at 50 ms up to 2.95 s step; the one at 3.0 s ends it";
  EXPECT_EQ(m_tray.m_notifyData.hIcon, TrayIcon());
}

TEST_F(TrayAnimationTest, TicksThatAreNotTheAnimationsAreIgnored) {
  Start();
  m_tray.Tick(1234);
  m_tray.Tick(0);
  EXPECT_TRUE(Shell().Requests().empty());

  EXPECT_TRUE(m_tray.EndIconCycle());
  // Drops the request that put the saved icon back, so the late tick is judged alone.
  Shell().ForgetRequests();
  m_tray.Tick();  // a tick already queued when the timer stopped
  EXPECT_TRUE(Shell().Requests().empty());
  EXPECT_FALSE(m_tray.EndIconCycle()) << "no timer runs any more";
}

struct QuietCase {
  const char* name;
  bool removed;
};

class TrayAnimationQuiet : public TrayAnimationTest,
                           public ::testing::WithParamInterface<QuietCase> {};

TEST_P(TrayAnimationQuiet, HiddenOrRemovedIconChangesOnlyTheRecord) {
  Start();
  if (GetParam().removed) {
    // Both changes are made while the animation runs, so its timer carries on with an icon the
    // shell does not show.
    ASSERT_TRUE(m_tray.TakeIconFromTray());
  } else {
    ASSERT_TRUE(m_tray.ConcealIcon());
  }
  Shell().ForgetRequests();

  m_tray.Tick();
  // The step takes place in the record: the second list entry is a missing icon, so the handle
  // becomes null although the shell is not asked.
  EXPECT_EQ(m_tray.m_notifyData.hIcon, nullptr);
  EXPECT_EQ(m_tray.m_notifyData.uFlags, UINT{NIF_ICON});
  EXPECT_TRUE(m_tray.CycleIconOnce());
  // Three whole seconds have now passed, so the next tick ends the animation and restores the
  // saved icon instead of stepping.
  m_clocks.Pass(3s);
  m_tray.Tick();
  EXPECT_EQ(m_tray.m_animTimerId, 0u);
  EXPECT_TRUE(Shell().Requests().empty());
  EXPECT_EQ(m_tray.m_notifyData.hIcon, TrayIcon()) << "the saved icon is back in the record";
}

INSTANTIATE_TEST_SUITE_P(Cases, TrayAnimationQuiet,
                         ::testing::Values(QuietCase{"Hidden", false}, QuietCase{"Removed", true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(TrayAnimationTest, WithoutANotificationAreaNothingRuns) {
  Shell().version = host::ScriptedTray::kShellWithoutNotificationArea;
  EXPECT_FALSE(m_tray.CreateTrayIcon(TrayIcon()));
  // Must come before LoadAnimationIcons, as the empty list is what this checks.
  EXPECT_FALSE(m_tray.BeginIconCycle()) << "empty list";
  ASSERT_TRUE(m_tray.LoadAnimationIcons());
  EXPECT_FALSE(m_tray.CycleIconOnce());
  // The failed start saved nothing, so there is no icon to put back later.
  EXPECT_EQ(m_tray.m_savedIcon, nullptr);
}

TEST(OutOfMemory, TheLibrarysBoxSaysSo) {
  // The desktop has to be in place before the error is reported, so that the message box is
  // recorded by the script.
  testing_support::ScriptedDesktop desktop;
  try {
    AfxThrowMemoryException();
  } catch (CMemoryException* exception) {
    exception->ReportError();
    // MFC exceptions are caught by pointer and released with Delete, not with the delete operator.
    exception->Delete();
  }
  const auto boxes = desktop.desktop.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Out of memory.");
  EXPECT_EQ(boxes[0].buttons, host::MessageBoxButtons::Ok);
}

// The frame's command, as it arrives while an animation runs.
class AnimatingFrame : public CMainFrame {
 public:
  CSystemTray& Tray() { return m_trayIcon; }
};

TEST(TrayAnimateCommand, WhileRunningKeepsTheFirstSavedIcon) {
  testing_support::ScriptedDesktop desktop;
  // Allocated with new because an MFC frame window deletes itself when its window is destroyed;
  // DestroyWindow at the end is what frees it.
  auto* frame = new AnimatingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Brelo", WS_OVERLAPPEDWINDOW));
  HWND trayWindow = frame->Tray().m_hWnd;
  const host::TrayIconKey key{reinterpret_cast<std::uintptr_t>(trayWindow), 130};
  const HICON trayIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TRAY_ICON));

  SendMessageA(frame->m_hWnd, WM_COMMAND, IDM_TRAY_ANIMATE, 0);
  // This tray has no hand-moved clock, so the tick is sent right after the start, well before the
  // limit.
  SendMessageA(trayWindow, WM_TIMER, kAnimationTimer, 0);
  EXPECT_EQ(desktop.desktop.tray.Icons().at(key).iconHandle, nullptr) << "mid-animation";

  desktop.desktop.tray.ForgetRequests();
  // The running animation ends and puts its icon back before the new one saves the current icon.
  // In the other order the new one would save the null of the step above, and the tray would end
  // up without a picture.
  SendMessageA(frame->m_hWnd, WM_COMMAND, IDM_TRAY_ANIMATE, 0);
  ASSERT_EQ(desktop.desktop.tray.Requests().size(), 1u) << "the running one ended";
  EXPECT_EQ(desktop.desktop.tray.Icons().at(key).iconHandle, trayIcon);

  SendMessageA(trayWindow, WM_TIMER, kAnimationTimer, 0);
  // TRUE means a timer was running, so the second command did start an animation and not merely
  // end the first.
  EXPECT_TRUE(frame->Tray().EndIconCycle()) << "a new animation ran";
  EXPECT_EQ(desktop.desktop.tray.Icons().at(key).iconHandle, trayIcon)
      << "the icon from before the first start is put back";
  frame->DestroyWindow();
}

}  // namespace
