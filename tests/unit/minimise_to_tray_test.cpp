// Sending the main frame into the notification area and back: where the
// area is found, what the window table and the desktop see, the two
// commands' update rules, and the double click toggling after each.
#include <gtest/gtest.h>

#include "app/brelo_app.h"
#include "app/main_frame.h"
#include "platform/winapi/appbar.h"
#include "platform/winapi/window_placement.h"
#include "res/resource.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/scripted_taskbar.h"
#include "tray/system_tray.h"

namespace {

using host::PanelPlacement;
using host::ScreenEdge;
using host::ScreenRect;
using testing_support::TaskbarLayout;

// Checks the frame's way into the notification area and back, first the search for the area's
// rectangle and then the two commands. The search is given a scripted layout of the screen and its
// result is compared edge by edge. The commands are judged by two views that can differ: the
// window table, with its style bits and parents, and the real windows the desktop shows. A frame
// sent away is parked under g_hiddenOwnerWindow, a global that can outlast a test.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Used in failure messages, where a plain RECT would not be readable.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// The sources are ranked: the taskbar's windows if they exist, else the panel's position, else the
// work area. An empty optional means that the desktop in that row lacks the source.
struct AreaCase {
  const char* name;
  std::optional<TaskbarLayout> taskbarWindows;
  std::optional<PanelPlacement> panel;
  ScreenRect workArea;
  // Beside a panel the area is 84 long and ends 16 before the panel's right or lower end: for a
  // bottom panel 1680 wide that is 1664 - 84 = 1580 to 1664, and for a side panel 1050 high it is
  // 950 to 1034. With the work area alone it is the lower right corner, 150 by 30, so 1280 and 994
  // give 1130 and 964.
  RECT expected;
};

// A layout holds the taskbar, the notification area and the clock, which is cut off. If the clock
// ends more than five pixels above the area's bottom it counts as above the icons, and its bottom
// becomes the area's top: 1048 - 1042 is 6, so the area starts at 1042. At 1043 the gap is 5, the
// clock counts as beside them, and its left edge, 40, becomes the area's right edge.
const AreaCase kAreaCases[] = {
    {"ClockRightOfTheIcons",
     TaskbarLayout{{0, 1050, 1680, 1080}, {1500, 1052, 1678, 1078}, ScreenRect{1620, 1052, 1678, 1078}},
     std::nullopt, {0, 0, 1680, 1050}, {1500, 1052, 1620, 1078}},
    {"ClockAboveTheIcons",
     TaskbarLayout{{0, 0, 60, 1050}, {2, 900, 58, 1048}, ScreenRect{2, 900, 58, 920}},
     std::nullopt, {60, 0, 1680, 1050}, {2, 920, 58, 1048}},
    {"ClockSixPixelsUpIsAbove",
     TaskbarLayout{{0, 0, 60, 1050}, {2, 900, 58, 1048}, ScreenRect{2, 900, 58, 1042}},
     std::nullopt, {60, 0, 1680, 1050}, {2, 1042, 58, 1048}},
    {"ClockFivePixelsUpIsBeside",
     TaskbarLayout{{0, 0, 60, 1050}, {2, 900, 58, 1048}, ScreenRect{40, 900, 58, 1043}},
     std::nullopt, {60, 0, 1680, 1050}, {2, 900, 40, 1048}},
    {"TaskbarWithoutAClock",
     TaskbarLayout{{0, 1050, 1680, 1080}, {1500, 1052, 1678, 1078}, std::nullopt}, std::nullopt,
     {0, 0, 1680, 1050}, {1500, 1052, 1678, 1078}},
    {"TaskbarWindowsComeBeforeThePanel",
     TaskbarLayout{{0, 1050, 1680, 1080}, {1500, 1052, 1678, 1078}, std::nullopt},
     PanelPlacement{{0, 0, 60, 1050}, ScreenEdge::Left}, {0, 0, 1680, 1050},
     {1500, 1052, 1678, 1078}},
    {"BottomPanel", std::nullopt, PanelPlacement{{0, 1050, 1680, 1080}, ScreenEdge::Bottom},
     {0, 0, 1680, 1050}, {1580, 1050, 1664, 1080}},
    {"TopPanel", std::nullopt, PanelPlacement{{0, 0, 1024, 32}, ScreenEdge::Top},
     {0, 32, 1024, 768}, {924, 0, 1008, 32}},
    {"LeftPanel", std::nullopt, PanelPlacement{{0, 0, 60, 1050}, ScreenEdge::Left},
     {60, 0, 1680, 1050}, {0, 950, 60, 1034}},
    {"RightPanel", std::nullopt, PanelPlacement{{1620, 0, 1680, 1050}, ScreenEdge::Right},
     {0, 0, 1620, 1050}, {1620, 950, 1680, 1034}},
    {"WorkAreaOnly", std::nullopt, std::nullopt, {0, 0, 1280, 994}, {1130, 964, 1280, 994}},
};

TEST(LocateTrayArea, FromTheTaskbarWindowsItsPositionOrTheWorkArea) {
  for (const AreaCase& c : kAreaCases) {
    testing_support::ScriptedDesktop desktop;
    auto& geometry = desktop.desktop.geometry;
    // Declared after the desktop, so the taskbar's windows are destroyed while the desktop still
    // exists.
    std::optional<testing_support::ScriptedTaskbar> taskbarWindows;
    if (c.taskbarWindows) taskbarWindows.emplace(*c.taskbarWindows);
    geometry.panel = c.panel;
    geometry.workArea = c.workArea;
    // Filled with values that no row expects, so a result that was never written shows up as a
    // mismatch.
    RECT area{-1, -1, -1, -1};
    CSystemTray::LocateTrayArea(&area);
    EXPECT_TRUE(SameRect(area, c.expected)) << c.name << ": " << Text(area);
  }
}

TEST(LocateTrayArea, TheTaskbarWindowsAreVisitedParentFirst) {
  testing_support::ScriptedDesktop desktop;
  testing_support::ScriptedTaskbar taskbarWindows({{0, 1050, 1680, 1080},
                                                   {1500, 1052, 1678, 1078},
                                                   ScreenRect{1620, 1052, 1678, 1078}});
  // Lower case on purpose: window class names are compared without regard to case.
  HWND taskbar = FindWindowA("shell_traywnd", nullptr);
  ASSERT_NE(taskbar, nullptr);
  std::vector<std::string> visited;
  EnumChildWindows(
      taskbar,
      [](HWND window, LPARAM data) -> BOOL {
        // The callback must convert to a plain function pointer and so cannot capture; the vector
        // travels through the LPARAM instead.
        char name[64];
        GetClassNameA(window, name, sizeof name);
        reinterpret_cast<std::vector<std::string>*>(data)->push_back(name);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visited));
  // TrayNotifyWnd comes before TrayClockWClass, so a callback has seen the area before it meets
  // the clock to be cut off.
  EXPECT_EQ(visited, (std::vector<std::string>{"ReBarWindow32", "TrayNotifyWnd", "ToolbarWindow32",
                                               "TrayClockWClass"}));
  APPBARDATA wrongSize{};
  // The size tells the call which structure it was given; a wrong one is refused with 0.
  wrongSize.cbSize = 12;
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &wrongSize), 0u);
}

class FrameWithTray : public CMainFrame {
 public:
  CSystemTray& Tray() { return m_trayIcon; }
};

// The main frame, hidden as start-up makes it, on a desktop with a bottom panel.
class MinimiseToTrayTest : public ::testing::Test {
 protected:
  MinimiseToTrayTest() {
    // The panel fixes the tray area at 1580, 1050 to 1664, 1080, the BottomPanel row above, which
    // the zoom checks below expect.
    Geometry().panel = PanelPlacement{{0, 1050, 1680, 1080}, ScreenEdge::Bottom};
    m_frame = new FrameWithTray;
    if (!m_frame->Create(nullptr, "Brelo", WS_OVERLAPPEDWINDOW)) {
      // A fatal assertion cannot be used in a constructor, so the failure is recorded and m_window
      // stays null, which the destructor's IsWindow check then skips.
      ADD_FAILURE() << "no frame";
      m_frame = nullptr;
      return;
    }
    m_window = m_frame->m_hWnd;
    AfxGetApp()->m_pMainWnd = m_frame;
  }
  ~MinimiseToTrayTest() override {
    // The handle is asked first, since the frame object is gone once its window has been
    // destroyed.
    if (IsWindow(m_window)) m_frame->DestroyWindow();
    winapi::PumpPendingMessages();
    AfxGetApp()->m_pMainWnd = nullptr;
  }
  host::ScriptedDesktopGeometry& Geometry() { return m_desktop.desktop.geometry; }
  void Command(UINT id) { SendMessageA(m_window, WM_COMMAND, id, 0); }
  BOOL Enabled(UINT id) {
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(m_frame, FALSE);
    return state.m_bEnabled;
  }
  void DoubleClick() {
    const host::TrayIconKey key{reinterpret_cast<std::uintptr_t>(m_frame->Tray().m_hWnd), 130};
    ASSERT_TRUE(m_desktop.desktop.tray.Click(key, host::TrayGesture::PrimaryDoubleClick));
    // Handles what the click has posted, so the caller sees its effect.
    winapi::PumpPendingMessages();
  }
  bool RealWindowShown() const {
    return m_desktop.desktop.geometry.ShownWindows().contains(
        reinterpret_cast<std::uintptr_t>(m_window));
  }

  testing_support::ScriptedDesktop m_desktop;
  FrameWithTray* m_frame = nullptr;
  HWND m_window = nullptr;
};

TEST_F(MinimiseToTrayTest, RestoreOfTheHiddenFrameShowsRepaintsAndActivatesIt) {
  // An earlier test may have left this global window behind, and the check below that restoring
  // makes no owner needs it gone.
  g_hiddenOwnerWindow.DestroyWindow();  // as at start: no owner window yet
  ASSERT_FALSE(IsWindowVisible(m_window));
  EXPECT_TRUE(Enabled(IDM_RESTORE_FROM_TRAY));
  EXPECT_FALSE(Enabled(IDM_SEND_TO_TRAY));

  Command(IDM_RESTORE_FROM_TRAY);
  EXPECT_TRUE(IsWindowVisible(m_window));
  EXPECT_EQ(GetParent(m_window), nullptr);
  EXPECT_FALSE(IsWindow(g_hiddenOwnerWindow.m_hWnd)) << "restoring makes no owner";
  EXPECT_EQ(GetActiveWindow(), m_window);
  ASSERT_TRUE(RealWindowShown());
  // The map holds at least this window, as just asserted, so its first element can be taken.
  const auto& shown = Geometry().ShownWindows().begin()->second;
  EXPECT_EQ(shown.title, "Brelo");
  RECT frameRect{};
  GetWindowRect(m_window, &frameRect);
  EXPECT_EQ(shown.rect, (ScreenRect{frameRect.left, frameRect.top, frameRect.right, frameRect.bottom}));
  ASSERT_EQ(Geometry().ZoomOutlines().size(), 1u);
  EXPECT_EQ(Geometry().ZoomOutlines()[0].from, (ScreenRect{1580, 1050, 1664, 1080}))
      << "from the tray area";
  EXPECT_EQ(Geometry().ZoomOutlines()[0].to, shown.rect);
  EXPECT_FALSE(Enabled(IDM_RESTORE_FROM_TRAY));
  EXPECT_TRUE(Enabled(IDM_SEND_TO_TRAY));
}

TEST_F(MinimiseToTrayTest, SendParksTheFrameAndClearsOnlyTheVisibleStyle) {
  Command(IDM_RESTORE_FROM_TRAY);
  // Read while the frame is shown, so the comparison below catches a change to any other style bit
  // as well.
  const DWORD styleShown = static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE));
  Command(IDM_SEND_TO_TRAY);

  EXPECT_FALSE(IsWindowVisible(m_window));
  EXPECT_FALSE(RealWindowShown());
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(m_window, GWL_STYLE)), styleShown & ~WS_VISIBLE);
  ASSERT_TRUE(IsWindow(g_hiddenOwnerWindow.m_hWnd));
  EXPECT_EQ(GetParent(m_window), g_hiddenOwnerWindow.m_hWnd);
  EXPECT_FALSE(IsWindowVisible(g_hiddenOwnerWindow.m_hWnd));
  // The first outline is from the restore above; the second is the way back, ending in the tray
  // area.
  ASSERT_EQ(Geometry().ZoomOutlines().size(), 2u);
  EXPECT_EQ(Geometry().ZoomOutlines()[1].to, (ScreenRect{1580, 1050, 1664, 1080}));
  EXPECT_TRUE(Enabled(IDM_RESTORE_FROM_TRAY));
  EXPECT_FALSE(Enabled(IDM_SEND_TO_TRAY));

  Command(IDM_RESTORE_FROM_TRAY);
  EXPECT_EQ(GetParent(m_window), nullptr) << "back on the desktop";
  EXPECT_EQ(GetActiveWindow(), m_window) << "the owner first, then the frame";
  EXPECT_TRUE(RealWindowShown());
}

TEST_F(MinimiseToTrayTest, WithoutAnimationsNoZoomIsDrawn) {
  // Only the drawing is dropped: the frame must still be hidden and parked as before.
  Geometry().animations = false;
  Command(IDM_RESTORE_FROM_TRAY);
  Command(IDM_SEND_TO_TRAY);
  EXPECT_TRUE(Geometry().ZoomOutlines().empty());
  EXPECT_FALSE(IsWindowVisible(m_window));
  EXPECT_EQ(GetParent(m_window), g_hiddenOwnerWindow.m_hWnd);
}

TEST_F(MinimiseToTrayTest, AMinimisedFrameEnablesNeither) {
  // Sets the bit directly on the hidden frame, and the second half repeats the check with the
  // visible bit added. Restoring needs a hidden frame and sending a visible one, but a minimised
  // frame allows neither.
  SetWindowLongA(m_window, GWL_STYLE, GetWindowLongA(m_window, GWL_STYLE) | WS_MINIMIZE);
  EXPECT_FALSE(Enabled(IDM_RESTORE_FROM_TRAY));
  EXPECT_FALSE(Enabled(IDM_SEND_TO_TRAY));
  SetWindowLongA(m_window, GWL_STYLE,
                 GetWindowLongA(m_window, GWL_STYLE) | static_cast<LONG>(WS_VISIBLE));
  EXPECT_FALSE(Enabled(IDM_RESTORE_FROM_TRAY));
  EXPECT_FALSE(Enabled(IDM_SEND_TO_TRAY));
}

TEST_F(MinimiseToTrayTest, SettingTheVisibleStyleAloneShowsNothingYet) {
  SetWindowLongA(m_window, GWL_STYLE,
                 GetWindowLongA(m_window, GWL_STYLE) | static_cast<LONG>(WS_VISIBLE));
  EXPECT_TRUE(IsWindowVisible(m_window));
  EXPECT_FALSE(RealWindowShown()) << "in place: the desktop is not asked to paint";
  // The style write changed only the window table. Invalidating the window makes the desktop show
  // it, so a restore that sets the style has to repaint too.
  RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE);
  EXPECT_TRUE(RealWindowShown());
}

TEST_F(MinimiseToTrayTest, TheDoubleClickTogglesAfterEachCommand) {
  // The frame is shown by command and not by double click, so the first double click must already
  // have been switched to sending it away.
  Command(IDM_RESTORE_FROM_TRAY);
  ASSERT_TRUE(IsWindowVisible(m_window));
  // The second round shows that the toggle still works after a full cycle.
  for (int round = 0; round < 2; ++round) {
    DoubleClick();  // the default entry is IDM_SEND_TO_TRAY by command
    EXPECT_FALSE(IsWindowVisible(m_window)) << round;
    EXPECT_FALSE(RealWindowShown()) << round;
    DoubleClick();  // now IDM_RESTORE_FROM_TRAY
    EXPECT_TRUE(IsWindowVisible(m_window)) << round;
    EXPECT_TRUE(RealWindowShown()) << round;
  }
}

TEST_F(MinimiseToTrayTest, NeitherCommandIsTheDefaultOfThePopup) {
  // Creation makes Settings the default entry. After this command the double click has another
  // target that the popup does not mark, so no entry may be shown as default, Settings included.
  Command(IDM_SEND_TO_TRAY);
  const host::TrayIconKey key{reinterpret_cast<std::uintptr_t>(m_frame->Tray().m_hWnd), 130};
  ASSERT_TRUE(m_desktop.desktop.tray.Click(key, host::TrayGesture::ContextClick));
  winapi::PumpPendingMessages();
  ASSERT_EQ(m_desktop.desktop.tray.PopupMenus().size(), 1u);
  for (const auto& item : m_desktop.desktop.tray.PopupMenus()[0].items) {
    EXPECT_FALSE(item.isDefault) << item.text;
  }
}

TEST_F(MinimiseToTrayTest, ADestroyedFrameTakesItsRealWindowAlong) {
  Command(IDM_RESTORE_FROM_TRAY);
  ASSERT_TRUE(RealWindowShown());
  // This deletes the frame object too, so only the desktop's list is looked at afterwards.
  m_frame->DestroyWindow();
  EXPECT_TRUE(Geometry().ShownWindows().empty());
}

}  // namespace
