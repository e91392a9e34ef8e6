// The Settings command: the dialog opens with the current settings, OK stores,
// signals and saves, everything else leaves the settings alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/brelo_app.h"
#include "app/settings.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/registry.h"
#include "platform/winapi/session_end.h"
#include "platform/winapi/thread_queue.h"
#include "platform/winapi/window.h"
#include "platform/winapi/registry_store_file.h"
#include "platform/winapi/sync.h"
#include "res/resource.h"
#include "rotation/shared_settings.h"
#include "tests/support/fresh_shared_settings.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/scoped_env.h"

using host::DialogKey;
using host::ScriptedDialogs;
using host::WindowId;

namespace {

// Drives the settings and About commands through a scripted desktop and checks what each way of
// closing a dialog leaves behind. A test hands over a script that acts as the person once a dialog
// shows, then starts the command, which returns after the dialog has closed. The outcome is read
// in three places: the shared settings in memory, the event that wakes the worker, and the stored
// registry values. Each test starts with fresh settings and its own configuration folder, so a
// missing stored value means that nothing was saved.
class SettingsCommandTest : public ::testing::Test {
 protected:
  testing_support::FreshSharedSettings m_settings;

  ScriptedDialogs& Dialogs() { return m_desktop.desktop.dialogs; }

  // Runs the command with the person acting as `script` says once the dialog shows.
  void RunSettings(std::function<void(ScriptedDialogs&, WindowId)> script) {
    // The script must close the dialog, or the command would not return. It stays installed
    // afterwards and also runs for any further dialog until a test replaces it.
    Dialogs().whenShown = std::move(script);
    theApp.OnSettings();
  }

  // A zero timeout only polls. A successful check also uses up the signal, so a later call reports
  // only what was signalled since.
  bool WorkerWoken() { return WaitForSingleObject(g_settingsChanged, 0) == WAIT_OBJECT_0; }

  std::optional<DWORD> StoredMinutes() {
    HKEY key = nullptr;
    // Creates the key if it is absent, so a store that was never written shows up as a failed
    // value query below, not here.
    if (RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG status = RegQueryValueExA(key, kRotateTimeValue, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
  }

  // The configuration path is built from this folder, so it has to be declared before m_config and
  // outlive it.
  brelo_test::TempDir m_dir;
  brelo_test::ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.path() + "/config"};
  testing_support::ScriptedDesktop m_desktop;
};

// What OK does with a typed minutes text: stores a whole number from 1 to
// 71582, or refuses anything else with the dialog still open.
struct MinutesCase {
  const char* typed;
  std::optional<LONG> stored;  // nothing: refused
};

TEST_F(SettingsCommandTest, MinutesOutsideOneTo71582AreRefusedWithTheFieldSelected) {
  constexpr char kRefusal[] = "Please enter an integer between 1 and 71582.";
  const MinutesCase cases[] = {
      {"0", std::nullopt},          {"", std::nullopt},     {"abc", std::nullopt},
      {"-1", std::nullopt},         {"71583", std::nullopt}, {" 15", 15},
      {"15 minutes", std::nullopt}, {"1", 1},               {"71582", 71582},
      {"\t+015 ", 15},              {"1 5", std::nullopt},   {"99999999999999999999", std::nullopt},
  };
  for (const MinutesCase& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    // The cases share one fixture, and the case before may have left 15 or 42 here.
    g_rotateMinutes = 10;
    const size_t boxesBefore = m_desktop.desktop.MessageBoxes().size();
    // Not always empty: earlier cases may have stored a number, so a refusal is checked against
    // the value before it.
    const std::optional<DWORD> storedBefore = StoredMinutes();
    std::optional<DWORD> storedWhileTold;
    bool wokenWhileTold = false;
    WindowId shown = 0;
    // Runs while the refusal is on screen. The stored value and the event must be sampled here,
    // because the second OK below changes both before RunSettings returns.
    m_desktop.desktop.answerMessageBox = [&](const host::ScriptedHost::MessageBoxRequest&) {
      storedWhileTold = StoredMinutes();
      wokenWhileTold = WorkerWoken();
      // The person reads the message, then types a good number and presses OK again.
      Dialogs().Type(shown, IDC_ROTATE_MINUTES, "42");
      Dialogs().Click(shown, IDOK);
      return host::MessageBoxAnswer::Ok;
    };
    RunSettings([&](ScriptedDialogs& dialogs, WindowId dialog) {
      // Kept for the message box handler, which is not given the dialog it has to act on.
      shown = dialog;
      dialogs.Type(dialog, IDC_ROTATE_MINUTES, c.typed);
      dialogs.Click(dialog, IDOK);
    });
    const auto boxes = m_desktop.desktop.MessageBoxes();
    if (c.stored) {
      EXPECT_EQ(boxes.size(), boxesBefore) << "no message for an accepted number";
      EXPECT_EQ(g_rotateMinutes.load(), *c.stored);
      EXPECT_EQ(StoredMinutes(), static_cast<DWORD>(*c.stored));
      EXPECT_TRUE(WorkerWoken());
      continue;
    }
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, kRefusal);
    EXPECT_EQ(boxes.back().icon, host::MessageBoxIcon::Warning);
    EXPECT_EQ(storedWhileTold, storedBefore) << "nothing is stored for a refused text";
    EXPECT_FALSE(wokenWhileTold);
    const ScriptedDialogs::ShownDialog closed = Dialogs().History().back();
    EXPECT_EQ(closed.focusedId, IDC_ROTATE_MINUTES);
    // From 0 to -1 is the Windows way to select all the text of an edit field.
    EXPECT_EQ(closed.selections.at(IDC_ROTATE_MINUTES), (std::pair<int, int>{0, -1}))
        << "the whole field is selected to be typed over";
    // The dialog stayed open: the second OK stored what was typed then.
    EXPECT_EQ(g_rotateMinutes.load(), 42);
    EXPECT_EQ(StoredMinutes(), 42u);
    EXPECT_TRUE(WorkerWoken());
  }
}

TEST_F(SettingsCommandTest, OpensWithTheCurrentSettingsAndFocusOnOk) {
  struct OpeningCase {
    LONG minutes;
    const char* shown;
  };
  // The second case lies outside what OK accepts, yet the field shows the current value as it is,
  // neither corrected nor left blank.
  for (const OpeningCase& c : {OpeningCase{10, "10"}, OpeningCase{-5, "-5"}}) {
    g_rotateMinutes = c.minutes;
    std::optional<ScriptedDialogs::ShownDialog> opened;
    RunSettings([&](ScriptedDialogs& dialogs, WindowId dialog) {
      // Copied while the dialog is still open, so the checks see its opening state and not what
      // cancelling leaves.
      opened = *dialogs.Find(dialog);
      dialogs.Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->window.caption, "Settings For Brelo");
    EXPECT_EQ(opened->texts[IDC_IMAGE_DIR], ".");
    EXPECT_EQ(opened->texts[IDC_ROTATE_MINUTES], c.shown);
    EXPECT_EQ(opened->focusedId, IDOK);
    EXPECT_TRUE(opened->hasIcon);
  }
}

TEST_F(SettingsCommandTest, EnterOnUnchangedSettingsStoresSignalsAndSavesThemAgain) {
  g_imageDirectory.Set("/home/someone/Pictures");
  g_rotateMinutes = 30;
  // Nothing is focused or typed first: Enter goes to OK, which has the focus when the dialog
  // opens.
  RunSettings([](ScriptedDialogs& dialogs, WindowId dialog) { dialogs.Press(dialog, DialogKey::Enter); });
  EXPECT_EQ(g_imageDirectory.Get(), "/home/someone/Pictures");
  EXPECT_EQ(g_rotateMinutes.load(), 30);
  EXPECT_TRUE(WorkerWoken());
  // The store was empty before, so this value proves that OK saves even when no field was edited.
  EXPECT_EQ(StoredMinutes(), 30u);
  EXPECT_EQ(ReadImageDirectory(), "/home/someone/Pictures");
}

TEST_F(SettingsCommandTest, CancellingChangesNothingSavesNothingWakesNothing) {
  const std::function<void(ScriptedDialogs&, WindowId)> cancels[] = {
      [](ScriptedDialogs& d, WindowId w) { d.Click(w, IDCANCEL); },
      [](ScriptedDialogs& d, WindowId w) { d.Press(w, DialogKey::Escape); },
      // Enter presses the focused push button, here Cancel, not the default OK.
      [](ScriptedDialogs& d, WindowId w) {
        d.Focus(w, IDCANCEL);
        d.Press(w, DialogKey::Enter);
      },
  };
  for (const auto& cancel : cancels) {
    RunSettings([&](ScriptedDialogs& dialogs, WindowId dialog) {
      // Both fields are edited before each cancel; otherwise a wrongly saved dialog would look the
      // same as a cancelled one.
      dialogs.Type(dialog, IDC_IMAGE_DIR, "/elsewhere");
      dialogs.Type(dialog, IDC_ROTATE_MINUTES, "99");
      cancel(dialogs, dialog);
    });
    EXPECT_EQ(g_imageDirectory.Get(), ".");
    EXPECT_EQ(g_rotateMinutes.load(), 10);
    EXPECT_FALSE(WorkerWoken());
    EXPECT_EQ(StoredMinutes(), std::nullopt);
  }
}

TEST_F(SettingsCommandTest, CancelledFolderBrowserKeepsBothFieldsAsTyped) {
  RunSettings([](ScriptedDialogs& dialogs, WindowId dialog) {
    dialogs.Type(dialog, IDC_IMAGE_DIR, "/typed/folder");
    dialogs.Type(dialog, IDC_ROTATE_MINUTES, "33");
    // No answer is scripted for the folder chooser, so it ends without a choice.
    dialogs.Click(dialog, IDC_BROWSE);
    dialogs.Click(dialog, IDOK);
  });
  EXPECT_EQ(Dialogs().FolderChooserRuns().size(), 1u);
  EXPECT_EQ(g_imageDirectory.Get(), "/typed/folder");
  EXPECT_EQ(g_rotateMinutes.load(), 33);
}

TEST_F(SettingsCommandTest, ChosenFolderReplacesTheDirectoryAndKeepsTypedMinutes) {
  Dialogs().answerFolderChooser = [](ScriptedDialogs::FolderChooserRun& run) {
    run.Highlight({"/srv/pictures", "pictures"});
    return std::optional<host::FolderItem>({"/srv/pictures", "pictures"});
  };
  RunSettings([&](ScriptedDialogs& dialogs, WindowId dialog) {
    dialogs.Type(dialog, IDC_IMAGE_DIR, "/typed/folder");
    dialogs.Type(dialog, IDC_ROTATE_MINUTES, "25");
    dialogs.Click(dialog, IDC_BROWSE);
    dialogs.Click(dialog, IDOK);
  });
  // The chosen folder wins over the text typed earlier, while the minutes typed before browsing
  // remain.
  EXPECT_EQ(g_imageDirectory.Get(), "/srv/pictures");
  EXPECT_EQ(g_rotateMinutes.load(), 25);
  ASSERT_EQ(Dialogs().FolderChooserRuns().size(), 1u);
  const auto& run = Dialogs().FolderChooserRuns().front();
  EXPECT_EQ(run.request.title, "Current Selection");
  EXPECT_TRUE(run.request.statusLine);
  // The browser opens on its own start folder, not on the typed directory.
  EXPECT_EQ(run.selectionRequests, std::vector<std::string>{""});
}

TEST_F(SettingsCommandTest, RepeatedCommandRaisesTheOpenDialogInsteadOfStackingAnother) {
  using Command = void (CBreloApp::*)();
  struct RepeatCase {
    const char* caption;
    Command command;
  };
  const RepeatCase cases[] = {{"Settings For Brelo", &CBreloApp::OnSettings},
                              {"About Brelo", &CBreloApp::OnAbout}};
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.caption);
    // History also holds the dialogs of the case before, so only the growth is compared.
    const size_t before = Dialogs().History().size();
    int timesRaised = 0;
    // Runs inside the first command, so both repeats arrive while its dialog is open. The raise
    // count has to be read before Escape closes that dialog.
    Dialogs().whenShown = [&](ScriptedDialogs& dialogs, WindowId dialog) {
      // A double click and a desktop's activation per press, while it is open.
      (theApp.*c.command)();
      (theApp.*c.command)();
      timesRaised = dialogs.Find(dialog)->timesRaised;
      dialogs.Press(dialog, DialogKey::Escape);
    };
    (theApp.*c.command)();
    const auto history = Dialogs().History();
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.back().window.caption, c.caption);
    EXPECT_EQ(timesRaised, 2);

    // Once closed, the command opens a new one.
    Dialogs().whenShown = [](ScriptedDialogs& dialogs, WindowId dialog) {
      dialogs.Press(dialog, DialogKey::Escape);
    };
    (theApp.*c.command)();
    EXPECT_EQ(Dialogs().History().size(), before + 2);
  }
}

TEST_F(SettingsCommandTest, EditsInTheOpenDialogSurviveARepeatedCommandAndAboutStillOpens) {
  std::vector<std::string> captions;
  // Runs for both dialogs, nested: the About box is shown and closed inside the OnAbout call
  // below, before the settings dialog's script goes on to OK.
  Dialogs().whenShown = [&](ScriptedDialogs& dialogs, WindowId dialog) {
    captions.push_back(dialogs.Find(dialog)->window.caption);
    if (captions.back() == "About Brelo") {
      dialogs.Press(dialog, DialogKey::Escape);
      return;
    }
    dialogs.Type(dialog, IDC_ROTATE_MINUTES, "42");
    // Were a second settings dialog opened, its caption would be recorded; were the open one
    // filled anew, the typed 42 would be lost.
    theApp.OnSettings();
    theApp.OnAbout();  // another kind of dialog: one of each may be open
    dialogs.Click(dialog, IDOK);
  };
  theApp.OnSettings();
  EXPECT_EQ(captions, (std::vector<std::string>{"Settings For Brelo", "About Brelo"}));
  EXPECT_EQ(g_rotateMinutes.load(), 42);
  EXPECT_EQ(StoredMinutes(), 42u);
}

TEST_F(SettingsCommandTest, FailedSaveTellsTheUserOnceWhereAndWhyAndKeepsTheValues) {
  namespace store = winapi::registry_store;
  store::WriterCalls diskFull = store::DefaultWriterCalls();
  // Only the write call is replaced. It fails as a full disk does, with errno set for the message
  // to explain.
  diskFull.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  const store::WriterCalls saved = store::SetWriterCalls(diskFull);
  RunSettings([](ScriptedDialogs& dialogs, WindowId dialog) {
    dialogs.Type(dialog, IDC_ROTATE_MINUTES, "17");
    dialogs.Type(dialog, IDC_IMAGE_DIR, "/srv/photos");
    dialogs.Click(dialog, IDOK);
  });
  // Put back before the checks, so that a failed assertion cannot leave the failing writer in
  // place for later tests.
  store::SetWriterCalls(saved);

  EXPECT_EQ(g_rotateMinutes.load(), 17);
  EXPECT_EQ(g_imageDirectory.Get(), "/srv/photos");
  EXPECT_TRUE(WorkerWoken());
  // The new values live in memory only: the worker uses 17 minutes, but reading the store finds
  // nothing.
  EXPECT_EQ(StoredMinutes(), std::nullopt);
  const auto boxes = m_desktop.desktop.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(m_dir.path() + "/config/brelo/registry.txt"), std::string::npos)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(std::strerror(ENOSPC)), std::string::npos) << boxes[0].text;

  // Once the disk has room again, OK saves without a word.
  RunSettings([](ScriptedDialogs& dialogs, WindowId dialog) { dialogs.Click(dialog, IDOK); });
  // The dialog opened with the 17 kept in memory, so a plain OK was enough to save it.
  EXPECT_EQ(StoredMinutes(), 17u);
  EXPECT_EQ(m_desktop.desktop.MessageBoxes().size(), 1u);
}

TEST_F(SettingsCommandTest, SessionEndCancelsEveryOpenDialogAndLeavesOneCloseForTheLoop) {
  std::vector<std::string> opened;
  Dialogs().whenShown = [&](ScriptedDialogs& dialogs, WindowId dialog) {
    opened.push_back(dialogs.Find(dialog)->window.caption);
    // The first dialog shown is the settings dialog; the About box opened from it takes the path
    // below and ends the session with both open.
    if (opened.size() == 1) {
      dialogs.Type(dialog, IDC_ROTATE_MINUTES, "55");
      theApp.OnAbout();  // the About box opens above the settings dialog
      // Had the settings dialog not given way, OK here would save.
      dialogs.Click(dialog, IDOK);
      return;
    }
    winapi::RequestSessionEnd(GetCurrentThreadId());
  };
  theApp.OnSettings();

  EXPECT_EQ(opened, (std::vector<std::string>{"Settings For Brelo", "About Brelo"}));
  // Still the starting value: neither the typed 55 nor the OK click after the About box took
  // effect.
  EXPECT_EQ(g_rotateMinutes.load(), 10);
  EXPECT_FALSE(WorkerWoken());
  EXPECT_EQ(StoredMinutes(), std::nullopt);
  EXPECT_TRUE(Dialogs().modalWindowsEnded);
  // The request waits, once, for the thread's own loop to close the main window.
  std::vector<UINT> forTheThread;
  MSG msg;
  while (winapi::ThreadQueue::ForCurrentThread()->TakeReady(msg)) {
    // A message without a window is addressed to the thread itself. Those for windows are taken
    // off the queue too, but not counted.
    if (msg.hwnd == nullptr) forTheThread.push_back(msg.message);
  }
  EXPECT_EQ(forTheThread, std::vector<UINT>{WM_CLOSE});
}

}  // namespace
