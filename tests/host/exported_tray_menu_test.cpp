// The menu a StatusNotifierItem exports: it holds the entries the program
// prepared, keeps its actions while they stay the same (a host clicks them
// by their item numbers), asks for fresh entries when a host opens it, and
// reports a chosen entry for its owner.
#include <gtest/gtest.h>

#include <QAction>
#include <utility>
#include <vector>

#include "platform/host/qt/tray/exported_tray_menu.h"
#include "tests/host/qt_desktop.h"
#include "tests/support/ignored_desktop_events.h"

namespace {

using host::PopupMenuItem;

class RecordingEvents : public IgnoredDesktopEvents {
 public:
  std::vector<std::pair<std::uintptr_t, unsigned>> chosen;
  void MenuEntryChosen(std::uintptr_t owner, unsigned command) override {
    chosen.emplace_back(owner, command);
  }
};

const std::vector<PopupMenuItem> kTrayMenu = {
    {"About Brelo...", 32772, false, false, true},
    {"", 0, true, false, true},
    {"Settings...", 32784, false, true, true},
    {"", 0, true, false, true},
    {"Quit", 57665, false, false, true},
};

// The application object comes before any menu.
struct WithQtApplication {
  WithQtApplication() { testing_support::TheQtHost(); }
};

class ExportedTrayMenuTest : public ::testing::Test, private WithQtApplication {
 protected:
  std::vector<QString> Texts() {
    std::vector<QString> texts;
    for (QAction* action : m_menu.Menu()->actions()) {
      texts.push_back(action->isSeparator() ? QString("-") : action->text());
    }
    return texts;
  }

  RecordingEvents m_events;
  int m_asked = 0;
  host::qt::ExportedTrayMenu m_menu{m_events, [this] { ++m_asked; }};
};

TEST_F(ExportedTrayMenuTest, HoldsTheEntriesAndKeepsItsActionsWhileTheyStayTheSame) {
  m_menu.Fill(kTrayMenu, 7);
  EXPECT_EQ(Texts(), (std::vector<QString>{"About Brelo...", "-", "Settings...", "-", "Quit"}));
  EXPECT_TRUE(m_menu.Menu()->actions()[2]->font().bold()) << "the default entry";
  const QList<QAction*> first = m_menu.Menu()->actions();

  m_menu.Fill(kTrayMenu, 7);
  EXPECT_EQ(m_menu.Menu()->actions(), first);

  auto changed = kTrayMenu;
  changed[0].enabled = false;
  m_menu.Fill(changed, 7);
  ASSERT_EQ(m_menu.Menu()->actions().size(), 5);
  EXPECT_FALSE(m_menu.Menu()->actions()[0]->isEnabled());
}

TEST_F(ExportedTrayMenuTest, ChosenEntryIsReportedForTheLatestOwner) {
  m_menu.Fill(kTrayMenu, 7);
  m_menu.Fill(kTrayMenu, 9);
  m_menu.Menu()->actions()[4]->trigger();
  m_menu.Menu()->actions()[1]->trigger();  // a separator stands for no command
  EXPECT_EQ(m_events.chosen, (std::vector<std::pair<std::uintptr_t, unsigned>>{{9, 57665}}));
}

TEST_F(ExportedTrayMenuTest, OpeningAsksForFreshEntries) {
  emit m_menu.Menu()->aboutToShow();
  EXPECT_EQ(m_asked, 1);
}

}  // namespace
