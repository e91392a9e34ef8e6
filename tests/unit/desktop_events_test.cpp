// The desktop's events as the program meets them: each one reported through
// the platform's DesktopEvents reaches Brelo's tray icon and frame as the
// message a Windows shell would have produced.
#include <gtest/gtest.h>

#include <vector>

#include "app/brelo_app.h"
#include "platform/winapi/desktop_events.h"
#include "res/resource.h"
#include "tests/support/scripted_desktop.h"
#include "tray/system_tray.h"

namespace {

using host::TrayGesture;

// Stands in for the main frame: records the commands that reach it.
class CommandTarget : public CWnd {
 public:
  // The window is created hidden and of zero size; it exists only to give posted messages a handle
  // to arrive at.
  CommandTarget() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr); }
  std::vector<WPARAM> commands;
  int closes = 0;

  // Commands are noted and still passed on to the base class. WM_CLOSE stops here, because default
  // handling would destroy the window and the fixture needs it until the test ends.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TrayWithKey : public CSystemTray {
 public:
  // An icon is identified by its owner window together with its id, so the key is built from the
  // same two values the tray itself holds.
  host::TrayIconKey Key() const { return {reinterpret_cast<std::uintptr_t>(m_hWnd), m_notifyData.uID}; }
};

class DesktopEventsTest : public ::testing::Test {
 protected:
  // The target becomes the main window first, so commands from the tray end up in its list. The
  // default entry is given by position, counted from zero: 2 is the third entry.
  void SetUp() override {
    AfxGetApp()->m_pMainWnd = &m_target;
    ASSERT_TRUE(m_tray.CreateTrayIcon(LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TRAY_ICON))));
    m_tray.SetDefaultEntry(2, TRUE);  // "Settings..."
  }
  // The application object outlives the fixture, so its pointer is cleared before m_target is
  // destroyed.
  void TearDown() override { AfxGetApp()->m_pMainWnd = nullptr; }

  host::ScriptedTray& Shell() { return m_desktop.desktop.tray; }
  host::DesktopEvents& Events() { return winapi::PlatformDesktopEvents(); }
  std::uintptr_t TargetWindow() const { return reinterpret_cast<std::uintptr_t>(m_target.m_hWnd); }
  // Events only post messages, so the queue is pumped before the list is read. The result is a
  // copy of what arrived since the list was last cleared.
  std::vector<WPARAM> Commands() {
    winapi::PumpPendingMessages();
    return m_target.commands;
  }

  // Declared first, so the scripted desktop is in place before the window and the icon are made
  // and is still there when they are destroyed.
  testing_support::ScriptedDesktop m_desktop;
  CommandTarget m_target;
  TrayWithKey m_tray;
};

TEST_F(DesktopEventsTest, GesturesOnTheIconReachTheFrameAsAShellsClickWould) {
  struct Case {
    TrayGesture gesture;
    std::size_t menusShown;
    std::vector<WPARAM> commands;
  };
  // Every menu shown is answered with Quit, so the context click must yield exactly one menu and
  // one ID_APP_EXIT.
  Shell().answerPopupMenu = [](const host::PopupMenuShown&) { return unsigned{ID_APP_EXIT}; };
  for (const Case& c : {Case{TrayGesture::PrimaryDoubleClick, 0, {IDM_SETTINGS}},
                        Case{TrayGesture::ContextClick, 1, {ID_APP_EXIT}},
                        Case{TrayGesture::PrimaryClick, 0, {}},
                        Case{TrayGesture::MiddleClick, 0, {}}}) {
    // The menu history grows across the cases, so each case compares the difference; the command
    // list is emptied instead.
    const std::size_t menusBefore = Shell().PopupMenus().size();
    m_target.commands.clear();
    Events().TrayIconUsed(m_tray.Key(), c.gesture);
    EXPECT_TRUE(m_target.commands.empty()) << "queued, not handled at once";
    EXPECT_EQ(Commands(), c.commands) << static_cast<int>(c.gesture);
    EXPECT_EQ(Shell().PopupMenus().size() - menusBefore, c.menusShown) << static_cast<int>(c.gesture);
  }
}

TEST_F(DesktopEventsTest, EventsForAnIconTheShellDoesNotHoldAreDropped) {
  // The window is right and only the id is foreign: both parts of the key have to match.
  const host::TrayIconKey unknown{m_tray.Key().window, 131};
  Events().TrayIconUsed(unknown, TrayGesture::PrimaryDoubleClick);
  Events().TrayMenuWanted(unknown);
  // Once the icon is taken out, even its own key is unknown, and opening again finds no icon whose
  // default entry could run.
  ASSERT_TRUE(m_tray.TakeIconFromTray());
  Events().TrayIconUsed(m_tray.Key(), TrayGesture::PrimaryDoubleClick);
  Events().OpenedAgain();
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Shell().PopupMenus().empty());
}

TEST_F(DesktopEventsTest, MenuWantedIsPreparedAtOnceForTheFrameAndAChoiceComesLater) {
  // Nothing is pumped between this call and the size check, so a menu that was merely queued would
  // fail here.
  Events().TrayMenuWanted(m_tray.Key());
  ASSERT_EQ(Shell().PopupMenus().size(), 1u) << "the program prepared its menu before the return";
  const auto& prepared = Shell().PopupMenus().front();
  EXPECT_EQ(prepared.owner, TargetWindow());
  ASSERT_EQ(prepared.items.size(), 5u);
  EXPECT_EQ(prepared.items[0].text, "About Brelo...");
  EXPECT_TRUE(prepared.items[2].isDefault);
  EXPECT_EQ(prepared.items[4].text, "Quit");
  EXPECT_TRUE(Commands().empty());

  // The choice goes back with the owner and command id from the prepared menu, and becomes a
  // command only when Commands() pumps.
  Events().MenuEntryChosen(prepared.owner, prepared.items[4].command);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{ID_APP_EXIT}));
}

TEST_F(DesktopEventsTest, OpeningAgainRunsTheIconsDefaultEntry) {
  Events().OpenedAgain();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{IDM_SETTINGS}));
}

TEST_F(DesktopEventsTest, CloseRequestIsQueuedForTheWindow) {
  // The count must stay 0 until the pump and then be 1, which shows the request was posted and not
  // sent directly.
  Events().CloseRequested(TargetWindow());
  EXPECT_EQ(m_target.closes, 0);
  winapi::PumpPendingMessages();
  EXPECT_EQ(m_target.closes, 1);
}

}  // namespace
