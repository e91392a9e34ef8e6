// The dialogs on the real Qt desktop (offscreen): layout from dialog units,
// focus and tab order, keys, and the folder chooser.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/brelo_app.h"
#include "platform/host/qt/dialogs/dialog_font.h"
#include "platform/host/qt/dialogs/folder_chooser.h"
#include "platform/winapi/sync.h"
#include "rotation/shared_settings.h"
#include "tests/support/fresh_shared_settings.h"
#include "tests/host/qt_desktop.h"
#include "tests/support/scoped_env.h"

using testing_support::WhenShown;

namespace {

// Compares the whole text, including any ampersand that marks a shortcut key, and gives the first
// match or null.
QPushButton* ButtonNamed(QWidget* window, const QString& text) {
  for (auto* button : window->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// The position in this list is the number in FocusedText's "edit 0" and "edit 1": the directory is
// 0 and the minutes are 1.
QList<QLineEdit*> EditsOf(QWidget* window) { return window->findChildren<QLineEdit*>(); }

// Asks the window for its own focus widget rather than the application, so the answer does not
// depend on the window being the active one.
QString FocusedText(QWidget* window) {
  QWidget* focused = window->focusWidget();
  if (auto* button = qobject_cast<QPushButton*>(focused)) return "button " + button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(focused)) return "edit " + QString::number(EditsOf(window).indexOf(edit));
  return "none";
}

class QtDialogsTest : public ::testing::Test {
 protected:
  testing_support::FreshSharedSettings m_settings;

  // Members are built in this order: the folder must exist before m_config points XDG_CONFIG_HOME
  // into it, and the variable is set before the desktop starts. They are torn down in reverse.
  brelo_test::TempDir m_dir;
  brelo_test::ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.path() + "/config"};
  testing_support::QtDesktop m_desktop;
  testing_support::Watchdog m_watchdog;
};

TEST_F(QtDialogsTest, SettingsDialogIsPlacedByDialogUnitsAndTabsInTemplateOrder) {
  QStringList focusOrder;
  QSize size;
  QRect browseButton;
  // The callback is in place before OnSettings opens the dialog. It copies out what the later
  // checks need, because it ends by closing the dialog with Escape.
  WhenShown shown("Settings For Brelo", [&](QWidget* dialog) {
    size = dialog->size();
    browseButton = ButtonNamed(dialog, "...")->geometry();
    focusOrder << FocusedText(dialog);
    // Five tabs from OK pass the four other stops and come back to OK, so the list also proves
    // that the order wraps round.
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
      focusOrder << FocusedText(dialog);
    }
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
  });
  theApp.OnSettings();
  ASSERT_TRUE(shown.fired);
  // A horizontal dialog unit is a quarter of the average character width, a vertical one an eighth
  // of the character height. With a font of 8 × 16 the dialog would be 321 * 8 / 4 = 642 by 73 *
  // 16 / 8 = 146 pixels.
  const auto units = host::qt::BaseUnitsOf(host::qt::DialogFont("MS Shell Dlg", 8));
  EXPECT_EQ(size, QSize(321 * units.averageCharWidth / 4, 73 * units.charHeight / 8));
  EXPECT_EQ(browseButton, QRect(110 * units.averageCharWidth / 4, 19 * units.charHeight / 8,
                                26 * units.averageCharWidth / 4, 14 * units.charHeight / 8));
  EXPECT_EQ(focusOrder, (QStringList{"button OK", "button Cancel", "edit 0", "button ...",
                                     "edit 1", "button OK"}));
  // A timeout of zero only polls the event: leaving with Escape must not have signalled a change.
  EXPECT_FALSE(WaitForSingleObject(g_settingsChanged, 0) == WAIT_OBJECT_0);
}

TEST_F(QtDialogsTest, TypedMinutesAndEnterInAFieldApply) {
  WhenShown shown("Settings For Brelo", [&](QWidget* dialog) {
    QLineEdit* minutes = EditsOf(dialog).at(1);
    EXPECT_EQ(EditsOf(dialog).at(0)->text(), ".");
    EXPECT_EQ(minutes->text(), "10");
    minutes->setFocus();
    // Without the selection the typed digits would join the "10" already there instead of
    // replacing it.
    minutes->selectAll();
    QTest::keyClicks(minutes, "25");
    // The key goes to the field and not to a button, so this covers Enter acting as OK from inside
    // an edit.
    QTest::keyClick(minutes, Qt::Key_Return);
  });
  theApp.OnSettings();
  ASSERT_TRUE(shown.fired);
  EXPECT_EQ(g_rotateMinutes.load(), 25);
  EXPECT_EQ(WaitForSingleObject(g_settingsChanged, 0), WAIT_OBJECT_0);
}

struct ChooserCase {
  const char* name;
  bool pickVirtualItem;
  bool expectChosen;
};

TEST_F(QtDialogsTest, FolderChooserPicksAFolderButNotAVirtualItem) {
  const std::string pictures = m_dir.path() + "/pictures";  // short enough to show whole
  QDir().mkpath(QString::fromStdString(pictures));
  for (const ChooserCase c : {ChooserCase{"folder", false, true}, ChooserCase{"computer", true, false}}) {
    SCOPED_TRACE(c.name);
    // Resets the directory for each case; otherwise the second would start with the folder chosen
    // by the first, and its expected "." would fail.
    g_imageDirectory.Set(".");
    QString title, statusAfterPick;
    WhenShown chooserShown("folderChooser", [&](QWidget* window) {
      auto* chooser = static_cast<host::qt::FolderChooserWindow*>(window);
      title = window->findChild<QLabel*>("folderChooserTitle")->text();
      auto* tree = window->findChild<QTreeWidget*>("folderTree");
      if (c.pickVirtualItem) {
        tree->setCurrentItem(tree->findItems("Computer", Qt::MatchExactly | Qt::MatchRecursive).at(0));
      } else {
        chooser->SelectPath(QString::fromStdString(pictures));
      }
      statusAfterPick = window->findChild<QLabel*>("folderChooserStatus")->text();
      // Takes the button with or without a shortcut mark, as ButtonNamed compares the exact text.
      QTest::mouseClick(ButtonNamed(window, "&OK") != nullptr ? ButtonNamed(window, "&OK")
                                                              : ButtonNamed(window, "OK"),
                        Qt::LeftButton);
    });
    // Declared second but fired first: its click on "..." opens the chooser, whose callback then
    // runs while the settings dialog is still open.
    WhenShown settingsShown("Settings For Brelo", [&](QWidget* dialog) {
      QTest::mouseClick(ButtonNamed(dialog, "..."), Qt::LeftButton);
      // After the chooser has closed, the directory field shows the result.
      QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(ButtonNamed(dialog, "OK"), Qt::LeftButton); });
    });
    theApp.OnSettings();
    ASSERT_TRUE(chooserShown.fired);
    EXPECT_EQ(title, "Current Selection");
    // For the virtual item the status stays empty, and the directory stays "." even though OK is
    // clicked in both windows.
    EXPECT_EQ(statusAfterPick.toStdString(), c.expectChosen ? pictures : "");
    EXPECT_EQ(g_imageDirectory.Get(), c.expectChosen ? pictures : ".");
  }
}

TEST_F(QtDialogsTest, AboutBoxShowsTheIconAndClosesWithItsCloseButton) {
  bool iconShown = false;
  WhenShown shown("About Brelo", [&](QWidget* dialog) {
    // Any label with a picture counts as the icon, so the test does not depend on the label's
    // name.
    for (auto* label : dialog->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) iconShown = true;
    }
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(FocusedText(dialog), "button OK");
    // Sends the same close event as the button in the title bar, without needing a window manager.
    dialog->close();
  });
  theApp.OnAbout();
  ASSERT_TRUE(shown.fired);
  EXPECT_TRUE(iconShown);
}

}  // namespace
