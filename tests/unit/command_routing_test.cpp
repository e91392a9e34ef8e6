// Message maps and command routing of the class-library stand-in: the frame's
// own map first, then the application object.
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/afxwin.h"
#include "tests/support/scripted_desktop.h"

namespace {

// The first two ids have command handlers in the frame's map, kDisabledCommand has only an update
// handler there, and kUnhandledCommand has no entry.
constexpr UINT kFrameCommand = 100;
constexpr UINT kSharedCommand = 101;
constexpr UINT kUnhandledCommand = 102;
constexpr UINT kDisabledCommand = 103;

// The handlers append here in the order they run, and SetUp empties it, so a test can compare the
// whole list and also catch calls that should not happen.
std::vector<std::string> g_handled;
// Windows hands this number out at run time, so it cannot be a constexpr like the command ids.
UINT g_registeredMessage = RegisterWindowMessageA("BreloTestMessage");

class RoutingFrame : public CFrameWnd {
 public:
  afx_msg void OnFrameCommand() { g_handled.push_back("frame"); }
  afx_msg void OnSharedCommand() { g_handled.push_back("frame shared"); }
  afx_msg void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
  afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) {
    g_handled.push_back("registered " + std::to_string(w));
    // A result other than zero shows that the handler's return value travels back through
    // SendMessage.
    return 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingFrame, CFrameWnd)
  ON_COMMAND(kFrameCommand, OnFrameCommand)
  ON_COMMAND(kSharedCommand, OnSharedCommand)
  ON_UPDATE_COMMAND_UI(kDisabledCommand, OnUpdateDisabled)
  ON_REGISTERED_MESSAGE(g_registeredMessage, OnRegistered)
END_MESSAGE_MAP()

class CommandRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_handled.clear();
    // Allocated with new and not deleted in TearDown, because the frame deletes itself when its
    // window is destroyed.
    m_frame = new RoutingFrame;
    ASSERT_TRUE(m_frame->Create(nullptr, "Routing"));
    m_previousMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = m_frame;
  }
  void TearDown() override {
    // After the exit test m_frame points to a deleted object; that test has already put the
    // previous main window back, so this comparison fails and the pointer is not followed.
    // Otherwise the main window is restored first, so that the frame is no longer the main window
    // when it goes, which would end the message loop.
    if (AfxGetApp()->m_pMainWnd == m_frame) {
      AfxGetApp()->m_pMainWnd = m_previousMain;
      m_frame->DestroyWindow();
    }
    // Messages still queued are handled here, while m_desktop still exists, and do not wait for
    // the next test.
    winapi::PumpPendingMessages();
  }

  testing_support::ScriptedDesktop m_desktop;
  RoutingFrame* m_frame = nullptr;
  CWnd* m_previousMain = nullptr;
};

TEST_F(CommandRoutingTest, FrameTakesItsOwnCommandsAndTheyGoNoFurther) {
  m_frame->SendMessage(WM_COMMAND, kFrameCommand, 0);
  m_frame->SendMessage(WM_COMMAND, kSharedCommand, 0);
  m_frame->SendMessage(WM_COMMAND, kUnhandledCommand, 0);
  EXPECT_EQ(g_handled, (std::vector<std::string>{"frame", "frame shared"}));
  EXPECT_TRUE(IsWindow(m_frame->GetSafeHwnd()));
}

TEST_F(CommandRoutingTest, CommandTheFrameLacksReachesTheApplication) {
  // The handle is copied beforehand because m_frame cannot be asked for it once the frame has
  // deleted itself.
  HWND frame = m_frame->GetSafeHwnd();
  m_frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);  // the application's exit closes the main window
  EXPECT_FALSE(IsWindow(frame)) << "the frame deleted itself with its window";
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
  MSG msg;
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE) << "the loop ends with the main window";
  AfxGetApp()->m_pMainWnd = m_previousMain;
}

TEST_F(CommandRoutingTest, UpdateAsksTheRoutingWhetherACommandIsEnabled) {
  struct Case {
    UINT id;
    BOOL disableIfNoHandler;
    BOOL expectEnabled;
  };
  // ID_APP_EXIT is enabled although the frame lacks it, since the search goes on to the
  // application. kUnhandledCommand appears twice: with TRUE the missing handler disables it, with
  // FALSE it stays enabled.
  for (const Case& each : {Case{kFrameCommand, TRUE, TRUE}, Case{ID_APP_EXIT, TRUE, TRUE},
                           Case{kDisabledCommand, TRUE, FALSE}, Case{kUnhandledCommand, TRUE, FALSE},
                           Case{kUnhandledCommand, FALSE, TRUE}}) {
    CCmdUI ui;
    ui.m_nID = each.id;
    ui.DoUpdate(m_frame, each.disableIfNoHandler);
    EXPECT_EQ(ui.m_bEnabled, each.expectEnabled) << "command " << each.id;
  }
  EXPECT_TRUE(g_handled.empty()) << "updating runs no command";
}

TEST_F(CommandRoutingTest, RegisteredMessageReachesItsHandler) {
  EXPECT_EQ(m_frame->SendMessage(g_registeredMessage, 9, 0), 5);
  EXPECT_EQ(g_handled, (std::vector<std::string>{"registered 9"}));
}

TEST(RuntimeClassTest, KindsAndDynamicCreation) {
  CFrameWnd frame;
  EXPECT_TRUE(frame.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(frame.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_FALSE(frame.IsKindOf(RUNTIME_CLASS(CWinApp)));
  EXPECT_STREQ(frame.GetRuntimeClass()->m_lpszClassName, "CFrameWnd");
  // No window is ever created for this object, so it does not delete itself and the test must.
  CObject* made = RUNTIME_CLASS(CFrameWnd)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CWnd)->CreateObject(), nullptr);
}

TEST(AfxMessageBoxTest, AsksTheDesktopWithTheProgramNameAndAWarningIcon) {
  testing_support::ScriptedDesktop desktop;
  AfxMessageBox("Something happened.");
  const auto boxes = desktop.desktop.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Something happened.");
  EXPECT_EQ(boxes[0].caption, AfxGetAppName());
  EXPECT_EQ(boxes[0].icon, host::MessageBoxIcon::Warning);
  EXPECT_EQ(boxes[0].buttons, host::MessageBoxButtons::Ok);
}

}  // namespace
