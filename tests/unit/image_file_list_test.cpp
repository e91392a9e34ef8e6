// The image list on real temporary trees.
#include "rotation/image_file_list.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rotation/shared_settings.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::ScopedCurrentDirectory;
using testing_support::TempTree;

// Builds real folder trees, scans them and compares the paths that come out. The helper writes the
// directory text into the global g_imageDirectory and then constructs the list, which is read back
// by index, so the text has to be set first. Results with several entries are sorted before
// comparison, because readdir promises no order, except where the place of an entry is itself the
// point. Some tests also change the process's current directory, which the scan may use but has to
// leave as it was.
std::vector<std::string> ListFor(const std::string& directoryText) {
  g_imageDirectory.Set(directoryText);
  ImageFileList list;
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.GetCount(); ++i) {
    entries.push_back(list.GetAt(i));
  }
  return entries;
}

std::vector<std::string> Sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The names in `folder` in the order the file system delivers them.
std::vector<std::string> EnumerationOrder(const std::string& folder) {
  // The result includes . and .. when readdir delivers them, so callers have to skip them.
  std::vector<std::string> names;
  // The folder must exist and be readable.
  DIR* directory = opendir(folder.c_str());
  while (const dirent* entry = readdir(directory)) {
    // The name is copied at once, since the next readdir may overwrite the entry.
    names.push_back(entry->d_name);
  }
  closedir(directory);
  return names;
}

class ImageFileListTest : public ::testing::Test {
 protected:
  // The setting is global and outlives the fixture, so it is reset before the next test. This body
  // runs first, then m_tree is destroyed, then the directory guard, in reverse order of
  // declaration.
  ~ImageFileListTest() override { g_imageDirectory.Set(""); }
  ScopedCurrentDirectory m_restoreCurrentDirectory;
  TempTree m_tree;
};

TEST_F(ImageFileListTest, SubTreeEntriesComeAtTheSubDirectorysPlace) {
  m_tree.AddFile("Pictures/a.jpg");
  m_tree.AddFile("Pictures/Sub/b.jpg");
  m_tree.AddFile("Pictures/z.jpg");
  const std::string top = m_tree.Path("Pictures");

  std::vector<std::string> expected;
  // The expected list follows the file system's own order. If it delivers z.jpg, Sub, a.jpg, the
  // list must read z.jpg, Sub/b.jpg, a.jpg, so neither a sorted result nor one with sub-folders
  // moved to the end would pass.
  for (const std::string& name : EnumerationOrder(top)) {
    if (name == "Sub") {
      expected.push_back(top + "/Sub/b.jpg");
    } else if (name != "." && name != "..") {
      expected.push_back(top + "/" + name);
    }
  }
  EXPECT_EQ(ListFor(top), expected);
}

TEST_F(ImageFileListTest, MatchesDotJpgCaseSensitivelyAnywhereInTheName) {
  // Four of these nine names contain .jpg in lower case. It may stand at the start, as in .jpg
  // itself, or in the middle, as in x.jpgx, while beach.jpeg fails because an e follows the p.
  for (const char* name : {"beach.jpg", "beach.jpg.bak", "x.jpgx", ".jpg", "beach.JPG",
                           "beach.Jpg", "beach.jpeg", "beach.png", "nodot"}) {
    m_tree.AddFile(std::string("P/") + name);
  }
  m_tree.AddFolder("P/old.jpg");  // entered, never listed itself
  const std::string top = m_tree.Path("P");
  EXPECT_EQ(Sorted(ListFor(top)), Sorted({top + "/.jpg", top + "/beach.jpg",
                                          top + "/beach.jpg.bak", top + "/x.jpgx"}));
}

TEST_F(ImageFileListTest, EntriesKeepTheConfiguredTextAsPrefix) {
  m_tree.AddFile("Photos/a.jpg");
  m_tree.AddFile("Pictures/2008/summer/x.jpg");
  m_tree.AddFile("back\\slash/c.jpg");

  struct Case {
    std::string configured;
    std::string expected;
  };
  const std::string root = m_tree.Root();
  // The entry is the configured text, a slash and the path below it, with nothing normalised. A
  // trailing slash therefore gives two in a row, and a .. stays in the entry.
  for (const Case& c : {
           Case{root + "/Photos", root + "/Photos/a.jpg"},
           Case{root + "/Photos/", root + "/Photos//a.jpg"},
           Case{root + "/Pictures", root + "/Pictures/2008/summer/x.jpg"},
           Case{root + "/Photos/../Photos", root + "/Photos/../Photos/a.jpg"},
           // Linux names keep their backslashes: they are part of the name.
           Case{root + "/back\\slash", root + "/back\\slash/c.jpg"},
       }) {
    EXPECT_EQ(ListFor(c.configured), std::vector<std::string>{c.expected}) << c.configured;
  }
}

TEST_F(ImageFileListTest, RelativeTextGivesRelativeEntriesThatNameTheFiles) {
  m_tree.AddFile("Pictures/Sub/b.jpg");
  ASSERT_EQ(chdir(m_tree.Root().c_str()), 0);

  std::vector<std::string> entries = ListFor("Pictures");

  ASSERT_EQ(entries, std::vector<std::string>{"Pictures/Sub/b.jpg"});
  // The entry is resolved against the current directory, so this also needs the scan to have left
  // that at the tree's root.
  EXPECT_TRUE(std::filesystem::exists(entries[0]));
}

TEST_F(ImageFileListTest, CurrentDirectoryIsTheSameAfterTheScan) {
  m_tree.AddFile("P/a/b/c.jpg");
  m_tree.AddFile("P/d.jpg");
  // A folder that yields nothing still has to be left again.
  m_tree.AddFolder("P/empty");
  ASSERT_EQ(chdir(m_tree.Root().c_str()), 0);
  const auto before = std::filesystem::current_path();

  // The texts cover an absolute path, a relative one, one with a trailing slash and one that
  // cannot be entered. Each scan starts where the previous one ended, so the relative texts depend
  // on the earlier scans having returned.
  for (const std::string& text : {m_tree.Path("P"), std::string("P"), std::string("P/"),
                                  m_tree.Path("missing")}) {
    ListFor(text);
    EXPECT_EQ(std::filesystem::current_path(), before) << text;
  }
}

TEST_F(ImageFileListTest, TextsThatNameNoUsableDirectoryGiveAnEmptyList) {
  m_tree.AddFile("a.jpg");
  m_tree.AddFile("sub/b.jpg");
  m_tree.AddFile("plain.jpg");
  ASSERT_EQ(chdir(m_tree.Path("sub").c_str()), 0);  // "." and ".." would hold pictures
  // The last text names an existing file whose own name matches. It still gives nothing, because
  // pictures are looked for inside a folder.
  for (const std::string& text :
       {std::string(), std::string("."), std::string(".."), m_tree.Path("missing"),
        m_tree.Path("plain.jpg")}) {
    EXPECT_TRUE(ListFor(text).empty()) << '"' << text << '"';
  }
}

TEST_F(ImageFileListTest, FindsPicturesBelowPathsLongerThan255Characters) {
  std::string deep = "P";
  // Each level adds a slash and 60 characters, so eight levels add 488 to the path while each
  // single name stays well below the 255 that Linux file systems usually allow.
  for (int level = 0; level < 8; ++level) {
    deep += "/" + std::string(60, static_cast<char>('a' + level));
  }
  m_tree.AddFile(deep + "/x.jpg");
  m_tree.AddFile("P/y.jpg");
  // Guards the premise: with a shorter path the test would pass without proving anything.
  ASSERT_GT(m_tree.Path(deep).size(), 400u);
  const auto before = std::filesystem::current_path();

  EXPECT_EQ(Sorted(ListFor(m_tree.Path("P"))),
            Sorted({m_tree.Path(deep) + "/x.jpg", m_tree.Path("P/y.jpg")}));
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(ImageFileListTest, DirectoryLinksAreEnteredButACycleEnds) {
  m_tree.AddFile("P/a.jpg");
  m_tree.AddFile("Other/b.jpg");
  std::filesystem::create_directory_symlink(m_tree.Path("Other"), m_tree.Path("P/other"));
  std::filesystem::create_directory_symlink(m_tree.Path("P"), m_tree.Path("Other/back"));
  // The target . is resolved from the link's own folder, so P/self is P again. Together with
  // Other/back there are two ways round, and neither may bring a.jpg in a second time as
  // self/a.jpg or other/back/a.jpg.
  std::filesystem::create_directory_symlink(".", m_tree.Path("P/self"));
  const std::string top = m_tree.Path("P");

  EXPECT_EQ(Sorted(ListFor(top)), Sorted({top + "/a.jpg", top + "/other/b.jpg"}));
}

// /proc leads back to real folders (each process's current directory, say);
// reached through a link it is not entered, so nothing comes from there.
TEST_F(ImageFileListTest, KernelViewsReachedThroughLinksAreNotEntered) {
  m_tree.AddFile("P/a.jpg");
  m_tree.AddFile("elsewhere/x.jpg");
  std::filesystem::create_directory_symlink("/proc", m_tree.Path("P/proc"));
  std::filesystem::create_directory_symlink("/sys", m_tree.Path("P/sys"));
  // From here /proc/self/cwd leads to the folder that holds x.jpg, so a scan that entered P/proc
  // could come upon that picture.
  ASSERT_EQ(chdir(m_tree.Path("elsewhere").c_str()), 0);
  const std::string top = m_tree.Path("P");

  EXPECT_EQ(ListFor(top), std::vector<std::string>{top + "/a.jpg"});
}

// Two links to one folder: its pictures are listed once, under the link the
// file system delivers first.
TEST_F(ImageFileListTest, AFolderReachedTwiceIsScannedOnce) {
  m_tree.AddFile("Shared/s.jpg");
  std::filesystem::create_directories(m_tree.Path("P"));
  std::filesystem::create_directory_symlink(m_tree.Path("Shared"), m_tree.Path("P/one"));
  std::filesystem::create_directory_symlink(m_tree.Path("Shared"), m_tree.Path("P/two"));
  const std::string top = m_tree.Path("P");

  std::string first;
  // Only the first of the two links counts. If the file system delivers two before one, the single
  // entry must be P/two/s.jpg.
  for (const std::string& name : EnumerationOrder(top)) {
    if (first.empty() && (name == "one" || name == "two")) {
      first = name;
    }
  }
  EXPECT_EQ(ListFor(top), std::vector<std::string>{top + "/" + first + "/s.jpg"});
}

TEST_F(ImageFileListTest, DanglingLinksAreNotEntered) {
  m_tree.AddFile("P/a.jpg");
  // Creating a link does not require its target, and neither target here is ever made. The name
  // lostdir has no .jpg in it, so it cannot be listed by its name either.
  std::filesystem::create_directory_symlink(m_tree.Path("gone"), m_tree.Path("P/lostdir"));
  std::filesystem::create_symlink(m_tree.Path("gone.jpg"), m_tree.Path("P/lost.jpg"));
  const std::string top = m_tree.Path("P");

  // The dangling file link is listed like any name; reading it fails later.
  EXPECT_EQ(Sorted(ListFor(top)), Sorted({top + "/a.jpg", top + "/lost.jpg"}));
}

TEST_F(ImageFileListTest, RemovedCurrentDirectoryGivesAnEmptyList) {
  m_tree.AddFile("P/a.jpg");
  m_tree.AddFolder("doomed");
  ASSERT_EQ(chdir(m_tree.Path("doomed").c_str()), 0);
  // Linux lets a process remove the directory it stands in. P is given as an absolute path and
  // still holds a.jpg, so the empty result comes from the lost current directory alone.
  std::filesystem::remove(m_tree.Path("doomed"));

  EXPECT_TRUE(ListFor(m_tree.Path("P")).empty());
}

}  // namespace
