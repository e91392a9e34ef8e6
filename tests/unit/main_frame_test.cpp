// The hidden main frame: its icon at creation, its tray commands and their
// update rules, the routing of the menu's commands, and Quit.
#include <gtest/gtest.h>

#include "app/brelo_app.h"
#include "app/main_frame.h"
#include "res/resource.h"
#include "tests/support/scripted_desktop.h"

namespace {

using host::TrayOperation;

// Drives the hidden main frame against a scripted shell and checks what it asks of the
// notification area. Commands enter as WM_COMMAND, through OnCmdMsg or from a click on the icon;
// the frame passes them to its tray icon, whose requests the shell records for comparison. The
// scripted desktop must exist before the frame is created and outlive it. The frame lives on the
// heap and deletes itself with its window, so tests that end it go on with the saved window
// handle.
class InspectableFrame : public CMainFrame {
 public:
  CSystemTray& Tray() { return m_trayIcon; }
  // The icon is filed under the tray object's own window, not the frame's. The number 130 is also
  // what WM_TRAY_NOTIFY carries as its wParam below.
  host::TrayIconKey IconKey() { return {reinterpret_cast<std::uintptr_t>(m_trayIcon.m_hWnd), 130}; }
};

// Creates the frame as start-up does and makes it the main window.
class MainFrameTest : public ::testing::Test {
 protected:
  ~MainFrameTest() override {
    // A test may already have destroyed the window and the frame object with it, so the saved
    // handle is asked before m_frame is used.
    if (m_frame != nullptr && IsWindow(m_frameWindow)) m_frame->DestroyWindow();
    // Handles whatever the destruction left in the queue, so that the next test on this thread
    // does not meet it.
    winapi::PumpPendingMessages();
    AfxGetApp()->m_pMainWnd = nullptr;
  }
  BOOL CreateFrame() {
    m_frame = new InspectableFrame;
    const BOOL created = m_frame->Create(nullptr, "Brelo", WS_OVERLAPPEDWINDOW & ~WS_VISIBLE);
    if (!created) {
      m_frame = nullptr;  // it deleted itself
      return FALSE;
    }
    m_frameWindow = m_frame->m_hWnd;
    AfxGetApp()->m_pMainWnd = m_frame;
    return TRUE;
  }
  host::ScriptedTray& Shell() { return m_desktop.desktop.tray; }
  BOOL Enabled(UINT id) {
    CCmdUI state;
    state.m_nID = id;
    // FALSE keeps DoUpdate from disabling a command merely because it has no handler.
    state.DoUpdate(m_frame, FALSE);
    return state.m_bEnabled;
  }
  // Sent, not posted: the handler has finished when this returns, so checks can follow at once.
  void Command(UINT id) { SendMessageA(m_frameWindow, WM_COMMAND, id, 0); }

  testing_support::ScriptedDesktop m_desktop;
  InspectableFrame* m_frame = nullptr;
  HWND m_frameWindow = nullptr;
};

TEST_F(MainFrameTest, CreationAddsTheTrayIconAndMakesSettingsTheDefault) {
  ASSERT_TRUE(CreateFrame());
  EXPECT_FALSE(IsWindowVisible(m_frameWindow));
  ASSERT_TRUE(Shell().Icons().contains(m_frame->IconKey()));
  EXPECT_EQ(Shell().Icons().at(m_frame->IconKey()).iconHandle,
            LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TRAY_ICON)));

  // Plays the shell's callback for a right click: the icon's number in wParam, the mouse message
  // in lParam. The popup is then recorded with its items counted from zero.
  SendMessageA(m_frame->Tray().m_hWnd, WM_TRAY_NOTIFY, 130, WM_RBUTTONUP);
  ASSERT_EQ(Shell().PopupMenus().size(), 1u);
  const auto& items = Shell().PopupMenus().front().items;
  EXPECT_TRUE(items.at(2).isDefault);
  EXPECT_EQ(items.at(2).text, "Settings...");
  EXPECT_TRUE(items.at(4).enabled) << "Quit";
}

TEST_F(MainFrameTest, CreationFailsWhenTheIconCannotBeAdded) {
  Shell().accepts = [](TrayOperation) { return false; };
  EXPECT_FALSE(CreateFrame());
  // Requests are accepted again, so the second failure can come only from the shell's version.
  Shell().accepts = [](TrayOperation) { return true; };
  Shell().version = host::ScriptedTray::kShellWithoutNotificationArea;
  EXPECT_FALSE(CreateFrame());
  EXPECT_TRUE(Shell().Icons().empty());
}

TEST_F(MainFrameTest, UpdateRulesFollowTheHiddenState) {
  ASSERT_TRUE(CreateFrame());
  // These four go together and are the opposite of IDM_TRAY_SHOW: enabled while the icon is shown,
  // disabled while it is hidden.
  const UINT whileShown[] = {IDM_TRAY_HIDE, IDM_TRAY_READD, IDM_TRAY_NOTHING, IDM_TRAY_FOCUS};
  EXPECT_FALSE(Enabled(IDM_TRAY_SHOW));
  for (UINT id : whileShown) EXPECT_TRUE(Enabled(id)) << id;

  Command(IDM_TRAY_HIDE);
  EXPECT_TRUE(Shell().Icons().at(m_frame->IconKey()).hidden);
  EXPECT_TRUE(Enabled(IDM_TRAY_SHOW));
  for (UINT id : whileShown) EXPECT_FALSE(Enabled(id)) << id;

  Command(IDM_TRAY_SHOW);
  EXPECT_FALSE(Shell().Icons().at(m_frame->IconKey()).hidden);
  EXPECT_FALSE(Enabled(IDM_TRAY_SHOW));
}

TEST_F(MainFrameTest, TrayCommandsAskTheShell) {
  ASSERT_TRUE(CreateFrame());
  struct Case {
    UINT command;
    std::vector<TrayOperation> requests;
  };
  // The rows run on one frame and their order matters. Hiding comes just before showing, so that
  // there is a hidden icon to bring back, and the check after the loop relies on showing being
  // last.
  for (const Case& c : {Case{IDM_TRAY_READD, {TrayOperation::Delete, TrayOperation::Add}},
                        Case{IDM_TRAY_FOCUS, {TrayOperation::Focus}},
                        Case{IDM_TRAY_NOTHING, {}},
                        Case{IDM_TRAY_HIDE, {TrayOperation::Modify}},
                        Case{IDM_TRAY_SHOW, {TrayOperation::Modify}}}) {
    // Drops the Add made at creation and the requests of earlier rows.
    Shell().ForgetRequests();
    Command(c.command);
    std::vector<TrayOperation> made;
    for (const auto& request : Shell().Requests()) made.push_back(request.operation);
    EXPECT_EQ(made, c.requests) << c.command;
  }
  EXPECT_FALSE(Shell().Icons().at(m_frame->IconKey()).hidden);
}

TEST_F(MainFrameTest, ReAddOfARemovedIconOnlyAdds) {
  ASSERT_TRUE(CreateFrame());
  ASSERT_TRUE(m_frame->Tray().TakeIconFromTray());
  // Forgets the Delete just made. Re-adding a present icon asks for Delete and then Add, so the
  // single Add expected here shows that the removal was noticed.
  Shell().ForgetRequests();
  Command(IDM_TRAY_READD);
  ASSERT_EQ(Shell().Requests().size(), 1u);
  EXPECT_EQ(Shell().Requests()[0].operation, TrayOperation::Add);
  EXPECT_FALSE(m_frame->Tray().IsIconHidden());
}

TEST_F(MainFrameTest, NothingCommandStopsAtTheFrame) {
  ASSERT_TRUE(CreateFrame());
  // With a handler info passed in, OnCmdMsg reports who would handle the command instead of
  // running it.
  AFX_CMDHANDLERINFO info;
  EXPECT_TRUE(m_frame->OnCmdMsg(IDM_TRAY_NOTHING, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.target, m_frame);
  EXPECT_FALSE(AfxGetApp()->OnCmdMsg(IDM_TRAY_NOTHING, CN_COMMAND, nullptr, nullptr));
}

TEST_F(MainFrameTest, MenuCommandsGoOnToTheApplication) {
  ASSERT_TRUE(CreateFrame());
  AFX_CMDHANDLERINFO info;
  // Only asks for the target, so the application does not actually exit here.
  ASSERT_TRUE(m_frame->OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.target, AfxGetApp());
}

TEST_F(MainFrameTest, QuitRemovesTheIconBeforeTheWindowGoesAndEndsTheLoop) {
  ASSERT_TRUE(CreateFrame());
  bool frameExistedAtDelete = false;
  Shell().accepts = [&](TrayOperation operation) {
    // Samples the window at the very moment of the Delete request, since afterwards the order of
    // the two removals could no longer be told.
    if (operation == TrayOperation::Delete) frameExistedAtDelete = IsWindow(m_frameWindow);
    return true;
  };
  Shell().answerPopupMenu = [](const host::PopupMenuShown&) { return unsigned{ID_APP_EXIT}; };
  ASSERT_TRUE(Shell().Click(m_frame->IconKey(), host::TrayGesture::ContextClick));

  EXPECT_FALSE(winapi::PumpPendingMessages()) << "the message loop ends";
  EXPECT_TRUE(frameExistedAtDelete);
  EXPECT_FALSE(IsWindow(m_frameWindow));
  EXPECT_TRUE(Shell().Icons().empty());
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
}

TEST_F(MainFrameTest, CloseFromElsewhereEndsTheSameWay) {
  ASSERT_TRUE(CreateFrame());
  // Posted, so nothing happens until the messages are pumped below.
  PostMessageA(m_frameWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(winapi::PumpPendingMessages());
  EXPECT_FALSE(IsWindow(m_frameWindow));
  EXPECT_TRUE(Shell().Icons().empty());
  std::vector<TrayOperation> made;
  // The requests have not been forgotten since creation, so the list covers the icon's whole life.
  for (const auto& request : Shell().Requests()) made.push_back(request.operation);
  EXPECT_EQ(made, (std::vector<TrayOperation>{TrayOperation::Add, TrayOperation::Delete}))
      << "one delete: the tray's destruction sends no second one";
}

TEST_F(MainFrameTest, TaskbarRestartBringsTheIconBack) {
  ASSERT_TRUE(CreateFrame());
  // No messages are pumped afterwards, so the icon must be back by the time this call returns.
  Shell().RestartNotificationArea();
  EXPECT_TRUE(Shell().Icons().contains(m_frame->IconKey()));
  EXPECT_FALSE(m_frame->Tray().IsIconHidden());
}

}  // namespace
