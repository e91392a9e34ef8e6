// The main frame's real window on the Qt host: the two commands posted to
// the frame hide and show it, and the commands' update rules see the result.
// The notification area is the scripted one, so no tray has to run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/brelo_app.h"
#include "app/main_frame.h"
#include "platform/host/qt/qt_host.h"
#include "platform/host/scripted/scripted_tray.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"
#include "res/resource.h"

namespace {

// The real Qt desktop for everything but the notification area.
class QtDesktopWithScriptedTray : public host::Host {
 public:
  // The scripted tray reports to the same event receiver that the real host is given, so the
  // program sees one desktop. The real host is held by reference and must outlive this object.
  explicit QtDesktopWithScriptedTray(host::qt::QtHost& real)
      : m_real(real), m_tray(winapi::PlatformDesktopEvents()) {}
  void WaitForEvents(host::Clock::time_point deadline) override { m_real.WaitForEvents(deadline); }
  void Wake() override { m_real.Wake(); }
  host::MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                        host::MessageBoxIcon icon,
                                        host::MessageBoxButtons buttons) override {
    return m_real.ShowMessageBox(text, caption, icon, buttons);
  }
  bool SetWallpaper(const std::string& hostPath) override { return m_real.SetWallpaper(hostPath); }
  host::TrayHost& Tray() override { return m_tray; }
  host::DialogHost& Dialogs() override { return m_real.Dialogs(); }
  host::qt::QtDesktopGeometry& DesktopGeometry() override { return m_real.DesktopGeometry(); }

 private:
  host::qt::QtHost& m_real;
  host::ScriptedTray m_tray;
};

class Frame : public CMainFrame {
 public:
  // Runs the command's update rule through the frame and returns the state it leaves, so the tests
  // read what a menu entry would show.
  BOOL Enabled(UINT id) {
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(this, FALSE);
    return state.m_bEnabled;
  }
};

// Failures are gathered instead of asserted, because this code runs in a child process: the parent
// test sees only its exit code and what it prints. One run can thus report several problems.
std::vector<std::string> g_problems;

void Check(bool holds, const std::string& what) {
  if (!holds) g_problems.push_back(what);
}

// Requires both the widget and its native window to be visible. Null counts as not shown, so a
// lookup that finds nothing can be passed straight in.
bool RealWindowShown(QWidget* real) {
  return real != nullptr && real->isVisible() && real->windowHandle() != nullptr &&
         real->windowHandle()->isVisible();
}

QWidget* TopLevelTitled(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == title) return widget;
  }
  return nullptr;
}

// Runs in a process of its own: one QApplication per process.
[[noreturn]] void PostTheCommandsToTheFrame() {
  // Qt reads the platform name when the application object is built, so this has to come before
  // QtHost.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps referring to argc and argv for its whole life, hence the static storage.
  static int argc = 1;
  static char name[] = "brelo_host_tests";
  static char* argv[] = {name, nullptr};
  host::qt::QtHost real(argc, argv, winapi::PlatformDesktopEvents());
  QtDesktopWithScriptedTray desktop(real);
  // The wrapper is installed before the frame exists, so whatever the frame asks of the desktop or
  // tray goes through it.
  host::Install(&desktop);
  winapi::WaitThroughHostOnThisThread();

  auto* frame = new Frame;
  if (!frame->Create(nullptr, "Brelo", WS_OVERLAPPEDWINDOW)) {
    std::fputs("the frame was not created\n", stderr);
    std::_Exit(2);
  }
  AfxGetApp()->m_pMainWnd = frame;
  // Taken now because the last check looks the window up after DestroyWindow, when the frame must
  // no longer be touched.
  const auto key = reinterpret_cast<std::uintptr_t>(frame->m_hWnd);
  Check(real.DesktopGeometry().RealWindowOf(key) == nullptr, "no real window at start");
  Check(frame->Enabled(IDM_RESTORE_FROM_TRAY) && !frame->Enabled(IDM_SEND_TO_TRAY),
        "at start only restoring is enabled");

  // Posting only queues the command; the pump on the next line delivers it, and the checks would
  // see the old state without it.
  PostMessageA(frame->m_hWnd, WM_COMMAND, IDM_RESTORE_FROM_TRAY, 0);
  winapi::PumpPendingMessages();
  QWidget* shown = TopLevelTitled("Brelo");
  Check(RealWindowShown(shown), "restoring shows a real window titled \"Brelo\"");
  // Found once by title and once by the frame's key: both must lead to the same widget, or another
  // window carries the title.
  Check(shown == real.DesktopGeometry().RealWindowOf(key), "the frame's own real window");
  Check(!frame->Enabled(IDM_RESTORE_FROM_TRAY) && frame->Enabled(IDM_SEND_TO_TRAY),
        "after restoring only sending is enabled");

  PostMessageA(frame->m_hWnd, WM_COMMAND, IDM_SEND_TO_TRAY, 0);
  winapi::PumpPendingMessages();
  // Looks the window up again instead of using the earlier pointer, so the check holds whether
  // hiding keeps the widget or drops it.
  Check(!RealWindowShown(real.DesktopGeometry().RealWindowOf(key)), "sending hides the real window");
  Check(frame->Enabled(IDM_RESTORE_FROM_TRAY) && !frame->Enabled(IDM_SEND_TO_TRAY),
        "after sending only restoring is enabled");

  // Restoring twice shows that hiding leaves the frame able to come back.
  PostMessageA(frame->m_hWnd, WM_COMMAND, IDM_RESTORE_FROM_TRAY, 0);
  winapi::PumpPendingMessages();
  Check(RealWindowShown(real.DesktopGeometry().RealWindowOf(key)), "a second restore shows it again");

  frame->DestroyWindow();
  Check(real.DesktopGeometry().RealWindowOf(key) == nullptr, "the real window goes with the frame");
  for (const auto& problem : g_problems) std::fprintf(stderr, "failed: %s\n", problem.c_str());
  std::fflush(stderr);
  // Leaves at once, without destructors or exit handlers, so Qt's teardown cannot change the
  // result. The code is 0 when all checks held, 1 when one failed and 2 when the frame could not
  // be created.
  std::_Exit(g_problems.empty() ? 0 : 1);
}

TEST(FrameRealWindow, TheTwoCommandsHideAndShowItAndTheRulesFollow) {
  // The threadsafe style starts the test program afresh for the child instead of only forking, so
  // it inherits no QApplication from tests that ran earlier.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any output, so the exit code alone decides.
  EXPECT_EXIT(PostTheCommandsToTheFrame(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
