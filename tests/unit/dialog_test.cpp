// Modal dialogs of the stand-in: the owner, the loop's end, the About box.
#include <gtest/gtest.h>

#include <optional>

#include "app/brelo_app.h"
#include "platform/afx/dialog.h"
#include "platform/winapi/dialog.h"
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/msgbox.h"
#include "res/resource.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_desktop.h"

using host::DialogKey;
using host::ScriptedDialogs;
using host::WindowId;

namespace {

class OwnedDialog : public CDialog {
 public:
  // Borrowing the About box's template gives the test a real dialog with an OK button, under an
  // owner of its choice.
  explicit OwnedDialog(CWnd* owner) : CDialog(IDD_ABOUTBOX, owner) {}
};

TEST(ModalDialog, OwnerIsDisabledWhileItRunsAndEnabledAfter) {
  testing_support::ScriptedDesktop desktop;
  CWnd owner;
  owner.Attach(testing_support::CreateRecordingWindow());
  // Empty until the hook runs, so a dialog that was never shown fails the comparison with false
  // below.
  std::optional<bool> ownerEnabledMeanwhile;
  // The hook runs inside DoModal, so it has to be set beforehand, and it must close the dialog or
  // the modal loop would not return. The owner's state is read before the click, while the dialog
  // is still up.
  desktop.desktop.dialogs.whenShown = [&](ScriptedDialogs& dialogs, WindowId dialog) {
    ownerEnabledMeanwhile = IsWindowEnabled(owner.m_hWnd) != FALSE;
    dialogs.Click(dialog, IDOK);
  };
  OwnedDialog dialog(&owner);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(ownerEnabledMeanwhile, false);
  EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  owner.DestroyWindow();
}

TEST(ModalDialog, DestroyedDialogEndsItsLoop) {
  testing_support::ScriptedDesktop desktop;
  desktop.desktop.dialogs.whenShown = [](ScriptedDialogs&, WindowId dialog) {
    // The window goes away without a button or a result, so DoModal has to notice the loss itself
    // and returns -1.
    DestroyWindow(winapi::WindowOf(dialog));
  };
  OwnedDialog dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(desktop.desktop.dialogs.History().size(), 1u);
}

TEST(AboutBox, ShowsTheIconAndEndsEveryWayThePersonCloses) {
  const std::function<void(ScriptedDialogs&, WindowId)> closes[] = {
      [](ScriptedDialogs& d, WindowId w) { d.Click(w, IDOK); },
      [](ScriptedDialogs& d, WindowId w) { d.Press(w, DialogKey::Enter); },
      [](ScriptedDialogs& d, WindowId w) { d.Press(w, DialogKey::Escape); },
      [](ScriptedDialogs& d, WindowId w) { d.Close(w); },
  };
  for (const auto& close : closes) {
    // A new desktop for each way of closing keeps the history at one dialog per round, so a box
    // that opened twice would show.
    testing_support::ScriptedDesktop desktop;
    std::optional<ScriptedDialogs::ShownDialog> shown;
    desktop.desktop.dialogs.whenShown = [&](ScriptedDialogs& dialogs, WindowId dialog) {
      // Copied before closing, because the checks below run after the dialog has ended.
      shown = *dialogs.Find(dialog);
      close(dialogs, dialog);
    };
    theApp.OnAbout();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->window.caption, "About Brelo");
    EXPECT_TRUE(shown->window.closeButton);
    EXPECT_TRUE(shown->controlHasIcon[IDC_ABOUT_ICON]);
    EXPECT_TRUE(shown->hasIcon) << "the title bar shows the desktop's generic icon";
    // With the focus on OK, Enter presses that button.
    EXPECT_EQ(shown->focusedId, IDOK);
    EXPECT_EQ(desktop.desktop.dialogs.History().size(), 1u);
  }
}

}  // namespace
