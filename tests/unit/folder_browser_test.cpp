// The folder browser: what it reports after the person closes it, and what
// its status line shows on the way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/folder_dialog.h"
#include "platform/winapi/msgbox.h"
#include "tests/support/scripted_desktop.h"

using host::FolderItem;
using host::ScriptedDialogs;

namespace {

// The limit applies to the text before the dots: 36 bytes become the first 35 plus "...", 38 in
// total, while exactly 35 stay as they are.
TEST(ShortenForStatus, KeepsUpTo35BytesAndCutsLongerOnes) {
  const std::string exactly35(35, 'a');
  const std::string longer = exactly35 + "b";
  EXPECT_EQ(ShortenForStatus(CString(exactly35)), CString(exactly35));
  EXPECT_EQ(ShortenForStatus(CString(longer)), CString(exactly35 + "..."));
  EXPECT_EQ(ShortenForStatus(CString("")), CString(""));
}

// An item without a path stands for something that is no folder on disk.
const FolderItem kComputer{std::nullopt, "Computer"};
// The label is the part after the last slash: "/srv/pictures" gives "pictures". Without a slash,
// rfind's npos plus 1 wraps to 0 and the whole text is kept.
FolderItem Folder(const std::string& path) { return {path, path.substr(path.rfind('/') + 1)}; }

struct BrowseCase {
  const char* name;
  std::vector<FolderItem> highlighted;
  std::optional<FolderItem> chosen;  // nothing: Cancel
  int result;
  std::string chosenFolder;
  // The first text is the empty one set before anything is highlighted; each highlighted item then
  // adds one more.
  std::vector<std::string> statusTexts;
};

// A chosen item without a usable path counts as Cancel, even though the person confirmed it. After
// a real Cancel, ChosenFolder still holds the last highlighted path, so only the result tells
// whether a folder was picked. The 36-byte path loses its final "2" to the dots; the 301-byte one
// leaves both the status and the folder empty.
TEST(FolderBrowser, ResultAndStatusLineFollowThePerson) {
  const std::string longPath = "/" + std::string(300, 'p');
  const std::string path36 = "/srv/pictures/holidays/2024/summer12";
  const BrowseCase cases[] = {
      {"ok on a folder", {Folder("/srv/pictures")}, Folder("/srv/pictures"), IDOK, "/srv/pictures",
       {"", "/srv/pictures"}},
      {"ok on a virtual item", {kComputer}, kComputer, IDCANCEL, "", {"", ""}},
      {"cancel keeps the last highlighted path",
       {Folder("/home"), Folder("/srv")}, std::nullopt, IDCANCEL, "/srv", {"", "/home", "/srv"}},
      {"long status shortened", {Folder(path36)}, Folder(path36), IDOK, path36,
       {"", path36.substr(0, 35) + "..."}},
      {"path beyond the buffers fails cleanly", {Folder(longPath)}, Folder(longPath), IDCANCEL, "",
       {"", ""}},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScriptedDesktop desktop;
    // Highlights are played in order before the answer is returned, so the status line changes
    // while the chooser is still open.
    desktop.desktop.dialogs.answerFolderChooser = [&](ScriptedDialogs::FolderChooserRun& run) {
      for (const FolderItem& item : c.highlighted) run.Highlight(item);
      return c.chosen;
    };
    CFolderDialog browser;
    EXPECT_EQ(browser.RunBrowser(), c.result);
    EXPECT_EQ(browser.ChosenFolder(), CString(c.chosenFolder));
    ASSERT_EQ(desktop.desktop.dialogs.FolderChooserRuns().size(), 1u);
    EXPECT_EQ(desktop.desktop.dialogs.FolderChooserRuns()[0].statusTexts, c.statusTexts);
  }
}

// The same browser object is used twice. The second run is cancelled with nothing highlighted, so
// a folder left over from the first run would show up in ChosenFolder, in the requested selection
// or in the status line.
TEST(FolderBrowser, SecondRunStartsFromTheEmptyStartFolder) {
  testing_support::ScriptedDesktop desktop;
  auto& dialogs = desktop.desktop.dialogs;
  CFolderDialog browser;
  dialogs.answerFolderChooser = [](ScriptedDialogs::FolderChooserRun&) {
    return std::optional<FolderItem>(Folder("/srv/pictures"));
  };
  ASSERT_EQ(browser.RunBrowser(), IDOK);
  dialogs.answerFolderChooser = [](ScriptedDialogs::FolderChooserRun&) {
    return std::optional<FolderItem>();
  };
  EXPECT_EQ(browser.RunBrowser(), IDCANCEL);
  EXPECT_EQ(browser.ChosenFolder(), CString(""));
  ASSERT_EQ(dialogs.FolderChooserRuns().size(), 2u);
  EXPECT_EQ(dialogs.FolderChooserRuns()[1].selectionRequests, std::vector<std::string>{""});
  EXPECT_EQ(dialogs.FolderChooserRuns()[1].statusTexts, std::vector<std::string>{""});
}

}  // namespace
