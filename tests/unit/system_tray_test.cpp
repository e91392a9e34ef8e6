// The tray icon on the scripted shell: its three states under every
// operation, its record, its mouse notifications and its default entry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/brelo_app.h"
#include "res/resource.h"
#include "tests/support/scripted_desktop.h"
#include "tray/system_tray.h"

namespace {

using host::ScriptedTray;
using host::ShellVersion;
using host::TrayOperation;

// The tray keeps two flags, hidden and removed, and a removed icon also counts as hidden. That
// leaves three valid combinations, one for each state here.
enum class State { Shown, Hidden, Removed };

// The tray with its fields in view.
class InspectableTray : public CSystemTray {
 public:
  using CSystemTray::m_addFlags;
  using CSystemTray::m_notifyData;
  // The removed flag has to be tested first: a removed icon has both flags set and would otherwise
  // be reported as Hidden. The fourth combination, removed but not hidden, fails the test without
  // stopping it.
  State CurrentState() const {
    EXPECT_TRUE(!m_iconRemoved || m_iconHidden) << "removed but not hidden";
    if (m_iconRemoved) return State::Removed;
    return m_iconHidden ? State::Hidden : State::Shown;
  }
  // The scripted shell files its icons under window handle and identifier together, so the key has
  // to be read while the window still exists.
  host::TrayIconKey Key() const {
    return {reinterpret_cast<std::uintptr_t>(m_hWnd), m_notifyData.uID};
  }
};

// A hidden window standing in for the main frame: records what reaches it.
class RecordingTarget : public CWnd {
 public:
  // The window is created inside the constructor, when `received` is already built, so messages
  // that arrive during creation can be handled by the override below.
  RecordingTarget() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  }
  struct Message {
    UINT message;
    WPARAM wParam;
    bool operator==(const Message&) const = default;
  };
  std::vector<Message> received;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Messages about the window's own creation and destruction are left out, so the tests can
    // compare `received` with an exact list. They still go on to CWnd, which needs them to keep
    // its handle in step.
    const bool ownLife = message == WM_NCCREATE || message == WM_CREATE ||
                         message == WM_DESTROY || message == WM_NCDESTROY;
    if (!ownLife) received.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Makes `target` the application's main window for the test's lifetime.
class MainWindowScope {
 public:
  // The application keeps a plain pointer, so a scope has to end before its target is destroyed.
  explicit MainWindowScope(CWnd* target) { AfxGetApp()->m_pMainWnd = target; }
  ~MainWindowScope() { AfxGetApp()->m_pMainWnd = nullptr; }
};

class SystemTrayTest : public ::testing::Test {
 protected:
  ScriptedTray& Shell() { return m_desktop.desktop.tray; }
  // Gives the requests in the order the shell got them, refused ones included, since the last
  // ForgetRequests.
  std::vector<TrayOperation> Operations() const {
    std::vector<TrayOperation> operations;
    for (const auto& request : m_desktop.desktop.tray.Requests()) {
      operations.push_back(request.operation);
    }
    return operations;
  }
  HICON TrayIcon() const { return LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TRAY_ICON)); }

  testing_support::ScriptedDesktop m_desktop;
};

// ---------------------------------------------------------------------------
// The state table.

enum class Operation { Take, Put, Conceal, Reveal, TaskbarCreated, WorkArea, OtherSetting };

// One row of the table. `shellAccepts` applies from the moment the start state is reached, not
// while getting there. `requests` is the exact sequence expected, so an empty list means the shell
// must not be asked at all.
struct StateCase {
  const char* name;
  ShellVersion shell;
  State start;
  Operation operation;
  bool shellAccepts;
  State expected;
  std::optional<BOOL> result;  // none for the message handlers
  std::vector<TrayOperation> requests;
};

constexpr ShellVersion kStates = ScriptedTray::kShellWithStates;
constexpr ShellVersion kNoStates = ScriptedTray::kShellWithoutStates;
using enum State;
using enum Operation;
using TO = TrayOperation;

// Take PutHiddenRefused: the delete and the add are both refused, the icon stays Hidden, and the
// result is still TRUE. The same refusal from Removed gives FALSE. On a shell without states,
// concealing deletes the icon, so ConcealShownNoStates ends in Removed and not in Hidden.
// RevealHiddenRefused ends in Shown with TRUE although the shell refused the update.
const StateCase kStateCases[] = {
    {"TakeShown", kStates, Shown, Take, true, Removed, TRUE, {TO::Delete}},
    {"TakeShownRefused", kStates, Shown, Take, false, Shown, FALSE, {TO::Delete}},
    {"TakeHidden", kStates, Hidden, Take, true, Removed, TRUE, {TO::Delete}},
    {"TakeHiddenRefused", kStates, Hidden, Take, false, Hidden, FALSE, {TO::Delete}},
    {"TakeRemoved", kStates, Removed, Take, true, Removed, TRUE, {}},
    {"PutShown", kStates, Shown, Put, true, Shown, TRUE, {TO::Delete, TO::Add}},
    {"PutShownRefused", kStates, Shown, Put, false, Shown, TRUE, {TO::Delete, TO::Add}},
    {"PutHidden", kStates, Hidden, Put, true, Shown, TRUE, {TO::Delete, TO::Add}},
    {"PutHiddenRefused", kStates, Hidden, Put, false, Hidden, TRUE, {TO::Delete, TO::Add}},
    {"PutRemoved", kStates, Removed, Put, true, Shown, TRUE, {TO::Add}},
    {"PutRemovedRefused", kStates, Removed, Put, false, Removed, FALSE, {TO::Add}},
    {"ConcealShown", kStates, Shown, Conceal, true, Hidden, TRUE, {TO::Modify}},
    {"ConcealShownRefused", kStates, Shown, Conceal, false, Shown, FALSE, {TO::Modify}},
    {"ConcealHidden", kStates, Hidden, Conceal, true, Hidden, TRUE, {}},
    {"ConcealRemoved", kStates, Removed, Conceal, true, Removed, TRUE, {}},
    {"ConcealShownNoStates", kNoStates, Shown, Conceal, true, Removed, TRUE, {TO::Delete}},
    {"ConcealShownNoStatesRefused", kNoStates, Shown, Conceal, false, Shown, FALSE, {TO::Delete}},
    {"RevealHidden", kStates, Hidden, Reveal, true, Shown, TRUE, {TO::Modify}},
    {"RevealHiddenRefused", kStates, Hidden, Reveal, false, Shown, TRUE, {TO::Modify}},
    {"RevealShown", kStates, Shown, Reveal, true, Shown, TRUE, {}},
    {"RevealRemoved", kStates, Removed, Reveal, true, Shown, TRUE, {TO::Add}},
    {"RevealRemovedRefused", kStates, Removed, Reveal, false, Removed, FALSE, {TO::Add}},
    {"RevealHiddenNoStates", kNoStates, Hidden, Reveal, true, Shown, TRUE, {TO::Delete, TO::Add}},
    {"RevealHiddenNoStatesRefused", kNoStates, Hidden, Reveal, false, Hidden, FALSE,
     {TO::Delete, TO::Add}},
    {"TaskbarCreatedShown", kStates, Shown, TaskbarCreated, true, Shown, {}, {TO::Add}},
    // The restarted shell lost the icon: the update that follows the refused
    // add fails too.
    {"TaskbarCreatedShownRefused", kStates, Shown, TaskbarCreated, false, Hidden, {},
     {TO::Add, TO::Modify}},
    {"TaskbarCreatedHidden", kStates, Hidden, TaskbarCreated, true, Hidden, {}, {}},
    {"TaskbarCreatedRemoved", kStates, Removed, TaskbarCreated, true, Removed, {}, {}},
    // The shell still holds the icon after a work-area change: the add fails,
    // the update shows it is still there.
    {"WorkAreaShown", kStates, Shown, WorkArea, true, Shown, {}, {TO::Add, TO::Modify}},
    {"WorkAreaShownRefused", kStates, Shown, WorkArea, false, Hidden, {}, {TO::Add, TO::Modify}},
    {"WorkAreaHidden", kStates, Hidden, WorkArea, true, Hidden, {}, {}},
    {"WorkAreaRemoved", kStates, Removed, WorkArea, true, Removed, {}, {}},
    {"OtherSettingShown", kStates, Shown, OtherSetting, true, Shown, {}, {}},
};

class TrayStateTable : public SystemTrayTest, public ::testing::WithParamInterface<StateCase> {
 protected:
  // Brings the icon into `state` on an accepting shell. Hidden on a shell
  // without states: a refused re-add after the shell restarted.
  void Reach(InspectableTray& tray, State state) {
    // A failed ASSERT leaves this helper but not the test that called it, so the state check at
    // the end is what ties later failures to a wrong start.
    ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
    if (state == Removed) {
      ASSERT_TRUE(tray.TakeIconFromTray());
    }
    if (state == Hidden && GetParam().shell.major >= 5) {
      ASSERT_TRUE(tray.ConcealIcon());
    }
    if (state == Hidden && GetParam().shell.major < 5) {
      // While everything is refused, the restart makes the tray try an add and then an update, and
      // both fail, which leaves it Hidden as in the row TaskbarCreatedShownRefused. Accepting is
      // switched back on at once so that the refusal does not leak into the operation under test.
      Shell().accepts = [](TrayOperation) { return false; };
      Shell().RestartNotificationArea();
      Shell().accepts = [](TrayOperation) { return true; };
    }
    ASSERT_EQ(tray.CurrentState(), state);
  }

  std::optional<BOOL> Run(InspectableTray& tray, Operation operation) {
    switch (operation) {
      case Take: return tray.TakeIconFromTray();
      case Put: return tray.PutIconInTray();
      case Conceal: return tray.ConcealIcon();
      case Reveal: return tray.RevealIcon();
      // The shell's events reach the tray as window messages and have no BOOL to report. The empty
      // optional matches the {} in their rows.
      case TaskbarCreated: Shell().RestartNotificationArea(); return {};
      case WorkArea: Shell().ChangeWorkArea(); return {};
      case OtherSetting:
        // WM_SETTINGCHANGE names the changed setting in wParam. Any value but the work area's has
        // to leave the icon alone, and the wallpaper's serves as the example.
        SendMessageA(tray.m_hWnd, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
        return {};
    }
    return {};
  }
};

TEST_P(TrayStateTable, OperationLeadsToState) {
  const StateCase& c = GetParam();
  // Set before the tray exists, so that creation and everything after it meet the same shell. The
  // flags of the first add depend on it.
  Shell().version = c.shell;
  InspectableTray tray;
  Reach(tray, c.start);
  // Drops what Reach asked for. Without this, the creating Add would head the list in every row.
  Shell().ForgetRequests();
  const bool accepts = c.shellAccepts;
  Shell().accepts = [accepts](TrayOperation) { return accepts; };

  // Run has to come first: the two checks after it look at what it left behind.
  EXPECT_EQ(Run(tray, c.operation), c.result);
  EXPECT_EQ(tray.CurrentState(), c.expected);
  EXPECT_EQ(Operations(), c.requests);
}

std::string CaseName(const ::testing::TestParamInfo<StateCase>& param) {
  // GoogleTest accepts only letters, digits and underscores here and wants each name once, so a
  // new row needs a unique name without spaces.
  return param.param.name;
}
INSTANTIATE_TEST_SUITE_P(Cases, TrayStateTable, ::testing::ValuesIn(kStateCases), CaseName);

TEST_F(SystemTrayTest, WithoutNotificationAreaEverythingStaysRemovedAndNothingIsAsked) {
  Shell().version = ScriptedTray::kShellWithoutNotificationArea;
  InspectableTray tray;
  EXPECT_FALSE(tray.CreateTrayIcon(TrayIcon()));
  EXPECT_EQ(tray.m_hWnd, nullptr);
  // Taking or concealing an icon that is not there counts as done and gives TRUE. Putting or
  // revealing it would need an add, so those give FALSE.
  EXPECT_TRUE(tray.TakeIconFromTray());
  EXPECT_FALSE(tray.PutIconInTray());
  EXPECT_TRUE(tray.ConcealIcon());
  EXPECT_FALSE(tray.RevealIcon());
  EXPECT_EQ(tray.CurrentState(), Removed);
  EXPECT_TRUE(Operations().empty());
}

TEST_F(SystemTrayTest, ShellThatRefusesTheFirstAddLeavesTheIconRemoved) {
  Shell().accepts = [](TrayOperation) { return false; };
  InspectableTray tray;
  EXPECT_FALSE(tray.CreateTrayIcon(TrayIcon()));
  EXPECT_EQ(tray.CurrentState(), Removed);
  // Unlike the case without a notification area, where no window is made, a refused add leaves the
  // window in place.
  EXPECT_NE(tray.m_hWnd, nullptr) << "the hidden window exists all the same";
}

// ---------------------------------------------------------------------------
// The record.

TEST_F(SystemTrayTest, FirstAddOnShellWithStatesCarriesTheEmptyBalloon) {
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));

  const auto& add = Shell().Requests().at(0);
  EXPECT_EQ(add.operation, TrayOperation::Add);
  EXPECT_EQ(add.change.callbackMessage, WM_TRAY_NOTIFY);
  ASSERT_TRUE(add.change.picture);
  EXPECT_EQ(add.change.picture->handle, TrayIcon());
  EXPECT_FALSE(add.change.picture->pngImages.empty());
  EXPECT_EQ(add.change.tip, "Brelo");
  ASSERT_TRUE(add.change.balloon);
  EXPECT_EQ(add.change.balloon->text, "");
  EXPECT_EQ(add.change.balloon->title, "");
  EXPECT_EQ(add.change.balloon->timeoutMs, 20000u);
  EXPECT_EQ(add.change.balloon->iconFlags, NIIF_WARNING);
  EXPECT_FALSE(add.change.hidden);

  // 23 is NIF_MESSAGE 1 + NIF_ICON 2 + NIF_TIP 4 + NIF_INFO 16; the last one carries the balloon.
  EXPECT_EQ(tray.m_addFlags, 23u);
  EXPECT_EQ(tray.m_notifyData.cbSize, 508u);
  EXPECT_EQ(tray.m_notifyData.uID, 130u);
  EXPECT_EQ(tray.m_notifyData.hWnd, tray.m_hWnd);
  // WM_TRAY_NOTIFY as a number: WM_APP, 32768, plus 10.
  EXPECT_EQ(tray.m_notifyData.uCallbackMessage, 32778u);
  EXPECT_EQ(tray.m_notifyData.szInfo[0], '\0');
  EXPECT_EQ(Shell().Icons().at(tray.Key()).tip, "Brelo");
}

TEST_F(SystemTrayTest, FirstAddOnShellWithoutStatesHasNoBalloon) {
  Shell().version = ScriptedTray::kShellWithoutStates;
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
  // 7 is 23 without the 16 of NIF_INFO.
  EXPECT_EQ(tray.m_addFlags, 7u);
  EXPECT_FALSE(Shell().Requests().at(0).change.balloon);
}

TEST_F(SystemTrayTest, ReAddAfterRestartKeepsTheFirstFlagsAndPutNeverCarriesTheBalloon) {
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
  Shell().RestartNotificationArea();
  // The add after a restart uses the flags of the first add again, so the empty balloon goes along
  // once more.
  EXPECT_EQ(tray.m_notifyData.uFlags, 23u);
  ASSERT_TRUE(Shell().Requests().back().change.balloon);
  EXPECT_EQ(Shell().Requests().back().change.balloon->text, "");

  ASSERT_TRUE(tray.PutIconInTray());
  // Putting the icon back uses message, icon and tip, 1 + 2 + 4, whatever the first add carried.
  EXPECT_EQ(tray.m_notifyData.uFlags, 7u);
  EXPECT_FALSE(Shell().Requests().back().change.balloon);
}

// A work-area change forgets nothing: the icon stays shown, so a later shell
// restart still brings it back and the animation still reaches the shell.
TEST_F(SystemTrayTest, AfterAWorkAreaChangeTheIconKeepsFollowingTheShell) {
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
  Shell().ChangeWorkArea();
  EXPECT_EQ(tray.CurrentState(), Shown);

  // Clears the refused add and the update of the work-area change, so that the single Add below
  // can come only from the restart. Had the tray taken itself for hidden, it would have asked for
  // nothing.
  Shell().ForgetRequests();
  Shell().RestartNotificationArea();
  EXPECT_EQ(Operations(), (std::vector<TrayOperation>{TrayOperation::Add}));
  EXPECT_TRUE(Shell().Icons().contains(tray.Key()));

  ASSERT_TRUE(tray.LoadAnimationIcons());
  Shell().ForgetRequests();
  // A step on a shown icon sends an update, whereas on a hidden icon it changes the record alone.
  // The Modify therefore shows that the tray still counts the icon as shown.
  EXPECT_TRUE(tray.CycleIconOnce());
  EXPECT_EQ(Operations(), (std::vector<TrayOperation>{TrayOperation::Modify}));
}

TEST_F(SystemTrayTest, HidingAndShowingOnShellWithStatesUseTheHiddenState) {
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
  ASSERT_TRUE(tray.ConcealIcon());
  EXPECT_TRUE(Shell().Icons().at(tray.Key()).hidden);
  ASSERT_TRUE(tray.RevealIcon());
  EXPECT_FALSE(Shell().Icons().at(tray.Key()).hidden);
}

TEST_F(SystemTrayTest, FocusAsksTheShellWithTheFlagWordUnchanged) {
  InspectableTray tray;
  ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
  // The record is shared by all operations, so a focus request that changed its flag word would
  // show up here.
  const UINT flags = tray.m_notifyData.uFlags;
  EXPECT_TRUE(tray.FocusIcon());
  EXPECT_EQ(Operations().back(), TrayOperation::Focus);
  EXPECT_EQ(tray.m_notifyData.uFlags, flags);
}

TEST_F(SystemTrayTest, DestructionRemovesTheIconOnlyWhenStillThere) {
  host::TrayIconKey key;
  {
    InspectableTray tray;
    ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
    // Read inside the block, because the window handle is gone once the tray is destroyed.
    key = tray.Key();
  }
  EXPECT_EQ(Operations(), (std::vector<TrayOperation>{TrayOperation::Add, TrayOperation::Delete}));
  EXPECT_FALSE(Shell().Icons().contains(key));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(key.window)));

  // The second half starts from an empty list; its one Delete comes from TakeIconFromTray, and
  // destruction must not add another.
  Shell().ForgetRequests();
  {
    InspectableTray tray;
    ASSERT_TRUE(tray.CreateTrayIcon(TrayIcon()));
    ASSERT_TRUE(tray.TakeIconFromTray());
  }
  EXPECT_EQ(Operations(), (std::vector<TrayOperation>{TrayOperation::Add, TrayOperation::Delete}))
      << "no second delete";
}

// ---------------------------------------------------------------------------
// Mouse notifications and the default entry.

class TrayCallbackTest : public SystemTrayTest {
 protected:
  // A fatal failure in SetUp skips the test body, so the tests below can count on an icon that is
  // in place.
  void SetUp() override { ASSERT_TRUE(m_tray.CreateTrayIcon(TrayIcon())); }
  // Sends directly to the tray's window and returns the handler's answer: 0 for a notification it
  // ignores, 1 for one it takes.
  LRESULT Notify(WPARAM id, LPARAM mouseMessage) {
    return SendMessageA(m_tray.m_hWnd, WM_TRAY_NOTIFY, id, mouseMessage);
  }
  // The tray posts its commands, so they reach the target only when the queue is pumped. The list
  // grows and is not emptied here, so a second call returns the same messages as long as nothing
  // new was posted.
  std::vector<RecordingTarget::Message> Delivered() {
    winapi::PumpPendingMessages();
    return m_target.received;
  }

  // Members are destroyed in reverse order: the main window pointer is cleared first, then the
  // target goes, then the tray. Moving `m_mainWindow` above `m_target` would leave the application
  // pointing at a destroyed window.
  InspectableTray m_tray;
  RecordingTarget m_target;
  MainWindowScope m_mainWindow{&m_target};
};

TEST_F(TrayCallbackTest, ForeignIdentifierIsIgnored) {
  // The tray's own identifier is 130, so 131 belongs to some other icon.
  EXPECT_EQ(Notify(131, WM_RBUTTONUP), 0);
  EXPECT_EQ(Notify(131, WM_LBUTTONDBLCLK), 0);
  EXPECT_TRUE(Shell().PopupMenus().empty());
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(TrayCallbackTest, WithoutMainWindowNothingHappens) {
  // Setting it to null again when the fixture's scope ends does no harm.
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_EQ(Notify(130, WM_RBUTTONUP), 0);
  EXPECT_TRUE(Shell().PopupMenus().empty());
}

TEST_F(TrayCallbackTest, OtherMouseMessagesAreTakenAndDoNothing) {
  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_MBUTTONUP}) {
    EXPECT_EQ(Notify(130, mouse), 1) << mouse;
  }
  EXPECT_TRUE(Shell().PopupMenus().empty());
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(TrayCallbackTest, RightButtonReleaseShowsTheMenuAtTheCursorAndPostsTheChoice) {
  // Positions count separators too: About is 0, a separator 1, Settings 2, a separator 3 and Quit
  // 4.
  m_tray.SetDefaultEntry(2, TRUE);
  Shell().answerPopupMenu = [](const host::PopupMenuShown&) { return 32772u; };
  // Only the low word counts.
  EXPECT_EQ(Notify(130, MAKELPARAM(WM_RBUTTONUP, 7)), 1);

  ASSERT_EQ(Shell().PopupMenus().size(), 1u);
  const auto& shown = Shell().PopupMenus().front();
  EXPECT_EQ(shown.at.x, Shell().cursor.x);
  EXPECT_EQ(shown.at.y, Shell().cursor.y);
  ASSERT_EQ(shown.items.size(), 5u);
  EXPECT_EQ(shown.items[0].text, "About Brelo...");
  EXPECT_TRUE(shown.items[1].separator);
  EXPECT_EQ(shown.items[2].text, "Settings...");
  EXPECT_TRUE(shown.items[2].isDefault);
  EXPECT_TRUE(shown.items[3].separator);
  EXPECT_EQ(shown.items[4].text, "Quit");
  EXPECT_EQ(shown.items[4].command, 57665u);

  // The menu handle in WM_INITMENUPOPUP is not known beforehand, so that entry is compared with
  // itself and just its message and place are checked. The command follows it, and WM_NULL must
  // come last.
  EXPECT_EQ(Delivered(), (std::vector<RecordingTarget::Message>{
                             {WM_INITMENUPOPUP, Delivered().at(0).wParam},
                             {WM_COMMAND, 32772},
                             {WM_NULL, 0}}));
}

TEST_F(TrayCallbackTest, MenuClosedWithoutChoicePostsOnlyTheNullMessage) {
  EXPECT_EQ(Notify(130, WM_RBUTTONUP), 1);
  const auto delivered = Delivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].message, WM_INITMENUPOPUP);
  // No WM_COMMAND comes before the WM_NULL, so a dismissed menu is not mistaken for a choice of
  // command 0.
  EXPECT_EQ(delivered[1], (RecordingTarget::Message{WM_NULL, 0}));
}

TEST_F(TrayCallbackTest, DoubleClickPostsTheDefaultEntry) {
  struct Case {
    UINT entry;
    BOOL byPosition;
    WPARAM command;
  };
  // By position, 2 is Settings (32784) and 0 is About (32772). Position 3 is a separator, which
  // has no command, so the posted command is 0. By command, the number is posted as given.
  for (const Case& c : {Case{2, TRUE, 32784}, Case{0, TRUE, 32772}, Case{3, TRUE, 0},
                        Case{32781, FALSE, 32781}, Case{32780, FALSE, 32780}}) {
    // `received` keeps growing, so without this the second case would also see the command of the
    // first.
    m_target.received.clear();
    m_tray.SetDefaultEntry(c.entry, c.byPosition);
    EXPECT_EQ(Notify(130, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(Delivered(), (std::vector<RecordingTarget::Message>{{WM_COMMAND, c.command}}))
        << c.entry << " by position " << c.byPosition;
  }
}

TEST_F(TrayCallbackTest, DefaultByCommandIsNotDrawnInTheMenu) {
  // The double-click test shows that the same setting does post 32780. A default given by command
  // therefore works without any entry being marked in the menu.
  m_tray.SetDefaultEntry(32780, FALSE);
  Notify(130, WM_RBUTTONUP);
  for (const auto& item : Shell().PopupMenus().at(0).items) EXPECT_FALSE(item.isDefault);
}

TEST_F(TrayCallbackTest, SetDefaultEntryWithTheStoredPairSucceeds) {
  // Storing the pair that is already there reports success, so callers need not compare first.
  EXPECT_TRUE(m_tray.SetDefaultEntry(0, TRUE)) << "the pair stored at construction";
  EXPECT_TRUE(m_tray.SetDefaultEntry(2, TRUE));
  EXPECT_TRUE(m_tray.SetDefaultEntry(2, TRUE));
  EXPECT_TRUE(m_tray.SetDefaultEntry(32781, FALSE));
}

TEST_F(TrayCallbackTest, ClickFromTheShellArrivesAsTheCallbackMessage) {
  m_tray.SetDefaultEntry(2, TRUE);
  // Goes through the shell and not through Notify, so it also depends on the window, identifier
  // and callback message the tray registered with its icon.
  ASSERT_TRUE(Shell().Click(m_tray.Key(), host::TrayGesture::PrimaryDoubleClick));
  EXPECT_EQ(Delivered(), (std::vector<RecordingTarget::Message>{{WM_COMMAND, 32784}}));
}

}  // namespace
