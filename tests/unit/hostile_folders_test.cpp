// Folders as users really have them, and as an attacker could make them: each
// must end in its outcome, on the scripted desktop with real files and real
// conversions, and leave no temporary bitmap behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/host/scripted/scripted_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/sync.h"
#include "rotation/image_file_list.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"
#include "rotation/replacement_file.h"
#include "rotation/rotation_thread.h"
#include "rotation/shared_settings.h"
#include "rotation/wallpaper_bitmap.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::MakeJpegBytes;
using testing_support::ScopedEnvironment;
using testing_support::TempTree;

// Only a scan or a decode that does not end comes near this.
constexpr auto kWatchdog = std::chrono::seconds(90);
constexpr int kLadderRungs = 24;  // 2^24 paths if each were walked

enum class Outcome {
  kShown,    // a good picture becomes the wallpaper in every pass
  kRefused,  // no wallpaper, one message, no bitmap written
  kEnds,     // the scan ends, with the good picture listed
};

struct HostileFolder {
  const char* what;
  // Fills the folder "pictures" of the tree; returns the size of the picture
  // that must be shown (kShown only).
  std::function<std::pair<int, int>(const TempTree&)> make;
  Outcome outcome;
  int passes = 1;  // for kShown: each of these passes must show it
};

std::pair<int, int> OneGoodAmongNineEmpty(const TempTree& tree) {
  for (int i = 0; i < 9; ++i) {
    tree.AddFile("pictures/bad" + std::to_string(i) + ".jpg", "");
  }
  tree.AddFile("pictures/good.jpg", MakeJpegBytes(16, 12));
  return {16, 12};
}

std::pair<int, int> FortyEightMegapixels(const TempTree& tree) {
  tree.AddFile("pictures/phone.jpg", MakeJpegBytes(8000, 6000, 60));
  return {8000, 6000};
}

std::pair<int, int> HugeHeaderOnTinyFile(const TempTree& tree) {
  std::string claim = testing_support::WithClaimedSize(MakeJpegBytes(8, 8), 16000, 8000);
  claim.resize(300, '\0');
  tree.AddFile("pictures/tiny.jpg", claim);
  return {};
}

// Each rung holds two links to the next one: 2^N ways down to the picture.
std::pair<int, int> LinksInALadder(const TempTree& tree) {
  for (int rung = 0; rung < kLadderRungs; ++rung) {
    const std::string next = "../rung" + std::to_string(rung + 1);
    tree.AddFolder("rungs/rung" + std::to_string(rung));
    for (const char* link : {"/a", "/b"}) {
      std::filesystem::create_directory_symlink(
          next, tree.Path("rungs/rung" + std::to_string(rung) + link));
    }
  }
  tree.AddFile("rungs/rung" + std::to_string(kLadderRungs) + "/bottom.jpg", MakeJpegBytes(9, 7));
  std::filesystem::create_directory_symlink(tree.Path("rungs/rung0"), tree.Path("pictures/ladder"));
  return {9, 7};
}

std::pair<int, int> LinkToTheRoot(const TempTree& tree) {
  tree.AddFile("pictures/good.jpg", MakeJpegBytes(5, 5));
  std::filesystem::create_directory_symlink("/", tree.Path("pictures/everything"));
  return {};
}

std::pair<int, int> BackslashInTheName(const TempTree& tree) {
  tree.AddFile("pictures/a\\b.jpg", MakeJpegBytes(6, 4));
  return {6, 4};
}

// Twenty nested folders with names of 250 characters: the picture's path is
// longer than the system opens in one go (PATH_MAX).
std::pair<int, int> PathLongerThanTheSystemOpens(const TempTree& tree) {
  int folder = open(tree.Path("pictures").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t pathLength = tree.Path("pictures").size();
  for (char level = 'a'; level < 'a' + 20; ++level) {
    const std::string name(250, level);
    mkdirat(folder, name.c_str(), 0700);
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    folder = next;
    pathLength += 1 + name.size();
  }
  EXPECT_GT(pathLength, std::size_t{PATH_MAX});
  const std::string jpeg = MakeJpegBytes(12, 9);
  const int file = openat(folder, "deep.jpg", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  EXPECT_EQ(write(file, jpeg.data(), jpeg.size()), static_cast<ssize_t>(jpeg.size()));
  close(file);
  close(folder);
  return {12, 9};
}

// A run killed while writing its bitmap left its temporary files behind.
std::pair<int, int> LeftoversOfAKilledRun(const TempTree& tree) {
  for (const char* leftover : {"zidovarer.bmp.a1B2c3", "zidovarer.bmp.ZZZZZZ"}) {
    tree.AddFile("data/brelo/drive_c/windows/" + std::string(leftover), std::string(4096, 'B'));
  }
  tree.AddFile("pictures/good.jpg", MakeJpegBytes(10, 10));
  return {10, 10};
}

class HostileFoldersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }

  HostileFoldersTest() {
    host::Install(&m_host);
    g_settingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~HostileFoldersTest() override {
    CloseHandle(g_settingsChanged);
    g_settingsChanged = nullptr;
    g_imageDirectory.Set("");
    host::Install(nullptr);
  }

  // Runs `work` on another thread; false if it did not end within the watchdog.
  static bool Ends(const std::function<void()>& work) {
    auto running = std::async(std::launch::async, work);
    return running.wait_for(kWatchdog) == std::future_status::ready;
  }

  static std::vector<std::string> BitmapFolderContent(const std::string& bitmap) {
    std::vector<std::string> names;
    const auto folder = std::filesystem::path(bitmap).parent_path();
    if (std::filesystem::exists(folder)) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  host::ScriptedHost m_host{winapi::PlatformDesktopEvents()};
};

// The table: one test each, so that each has the whole time-out of a test.
const HostileFolder kHostileFolders[] = {
    {"OneGoodAmongNineEmpty", OneGoodAmongNineEmpty, Outcome::kShown, 5},
    {"FortyEightMegapixels", FortyEightMegapixels, Outcome::kShown},
    {"HeaderClaiming16000x8000On300Bytes", HugeHeaderOnTinyFile, Outcome::kRefused},
    {"LinksInALadder", LinksInALadder, Outcome::kShown},
    {"ALinkToTheRoot", LinkToTheRoot, Outcome::kEnds},
    {"BackslashInTheName", BackslashInTheName, Outcome::kShown},
    {"LeftoversOfAKilledRun", LeftoversOfAKilledRun, Outcome::kShown},
    {"TwentyFoldersWith250CharacterNames", PathLongerThanTheSystemOpens, Outcome::kShown},
};

void PrintTo(const HostileFolder& folder, std::ostream* out) { *out << folder.what; }

class HostileFolderTableTest : public HostileFoldersTest,
                               public ::testing::WithParamInterface<HostileFolder> {};

TEST_P(HostileFolderTableTest, EndsInItsOutcomeAndLeavesNoTemporaryFile) {
  const HostileFolder& folder = GetParam();
  TempTree tree;
  ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("data"));
  ScopedEnvironment configHome("XDG_CONFIG_HOME", tree.Path("config"));
  tree.AddFolder("pictures");
  const auto [width, height] = folder.make(tree);
  g_imageDirectory.Set(tree.Path("pictures"));
  const std::string bitmap = winapi::HostPathFor(WallpaperBitmapPath);
  const std::size_t wallpapersBefore = m_host.Wallpapers().size();
  const std::size_t messagesBefore = m_host.MessageBoxes().size();
  RemoveLeftoverBitmaps();  // as the worker does when it starts

  switch (folder.outcome) {
    case Outcome::kShown:
      for (int pass = 0; pass < folder.passes; ++pass) {
        ASSERT_TRUE(Ends([] {
          ImageFileList list;
          SetRandomWallpaper(list);
        }));
        ASSERT_EQ(m_host.Wallpapers().size(), wallpapersBefore + pass + 1)
            << "pass " << pass << ", messages " << m_host.MessageBoxes().size() - messagesBefore;
        Magick::Image shown;
        shown.ping(bitmap);
        EXPECT_EQ(shown.columns(), static_cast<std::size_t>(width));
        EXPECT_EQ(shown.rows(), static_cast<std::size_t>(height));
      }
      EXPECT_EQ(m_host.MessageBoxes().size(), messagesBefore);
      break;
    case Outcome::kRefused:
      ASSERT_TRUE(Ends([] {
        ImageFileList list;
        SetRandomWallpaper(list);
      }));
      EXPECT_EQ(m_host.Wallpapers().size(), wallpapersBefore);
      EXPECT_EQ(m_host.MessageBoxes().size(), messagesBefore + 1);
      EXPECT_FALSE(std::filesystem::exists(bitmap));
      break;
    case Outcome::kEnds: {
      std::vector<std::string> listed;
      ASSERT_TRUE(Ends([&listed] {
        ImageFileList list;
        for (std::size_t i = 0; i < list.GetCount(); ++i) {
          listed.push_back(list.GetAt(i));
        }
      }));
      EXPECT_NE(std::find(listed.begin(), listed.end(), tree.Path("pictures/good.jpg")),
                listed.end());
      break;
    }
  }
  // The bitmap, and the lock the Brelos of other displays wait on while a
  // change runs, which stays for the next change.
  for (const std::string& name : BitmapFolderContent(bitmap)) {
    EXPECT_TRUE(name == "zidovarer.bmp" || name == "zidovarer.lock") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFolderTableTest, ::testing::ValuesIn(kHostileFolders),
                         [](const ::testing::TestParamInfo<HostileFolder>& row) {
                           return std::string(row.param.what);
                         });

// Only the temporary files of the bitmap go: not the bitmap, not names that
// merely look alike, and not the one another running copy is writing now.
TEST_F(HostileFoldersTest, StartRemovesOnlyAbandonedTemporaryBitmaps) {
  TempTree tree;
  ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("data"));
  const std::string bitmap = winapi::HostPathFor(WallpaperBitmapPath);
  for (const char* leftover : {"zidovarer.bmp.a1B2c3", "zidovarer.bmp.ZZZZZZ"}) {
    tree.AddFile("data/brelo/drive_c/windows/" + std::string(leftover), std::string(4096, 'B'));
  }
  const std::vector<std::string> notOurs = {"zidovarer.bmp", "zidovarer.bmp.keep",
                                            "zidovarer.bmp.a1B2c3.x", "other.bmp.a1B2c3"};
  for (const std::string& name : notOurs) {
    tree.AddFile("data/brelo/drive_c/windows/" + name);
  }
  ReplacementFile beingWritten(bitmap);
  ASSERT_TRUE(beingWritten.IsOpen());

  RemoveLeftoverBitmaps();

  std::vector<std::string> expected = notOurs;
  expected.push_back(std::filesystem::path(beingWritten.TemporaryPath()).filename().string());
  std::vector<std::string> left = BitmapFolderContent(bitmap);
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

}  // namespace
