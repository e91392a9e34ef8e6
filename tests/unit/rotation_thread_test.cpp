// The rotation worker on the scripted desktop, with real files and real conversions.
#include "rotation/rotation_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/scripted/scripted_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/sync.h"
#include "rotation/shared_settings.h"
#include "rotation/wallpaper_bitmap.h"
#include "rotation/image_file_list.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"
#include "rotation/try_order.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::MakeJpegBytes;
using testing_support::ScopedEnvironment;
using testing_support::TempTree;

// Checks the background wallpaper changer from its smallest parts up to its endless loop. First
// come the order in which a pass tries pictures and the turning of minutes into a wait. Whole
// passes then run against a scripted desktop and a temporary picture folder, where handlers
// accept, refuse or throw and the tests count wallpaper calls and message boxes. The loop itself
// runs in a child process that exits from inside a wallpaper call. Passes, waits and tests share
// the global settings and one event, which the fixture sets up for each test.
constexpr char kTriesExhausted[] = "Hmm...couldn't set the wallpaper after 10 tries!";
// Only a hang ever comes near this; a passing wait returns at once.
constexpr auto kWatchdog = std::chrono::seconds(30);

class RotationWorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }

  RotationWorkerTest() {
    host::Install(&m_host);
    // The event resets itself and starts unset. A SetEvent made before anyone waits is therefore
    // kept, and it releases exactly one wait.
    g_settingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g_rotateMinutes = 10;
    g_imageDirectory.Set(m_tree.Path("pictures"));
    m_tree.AddFolder("pictures");
  }
  // This body runs before the members are destroyed, so the host is uninstalled while m_host still
  // exists.
  ~RotationWorkerTest() override {
    CloseHandle(g_settingsChanged);
    g_settingsChanged = nullptr;
    g_imageDirectory.Set("");
    host::Install(nullptr);
  }

  // Each pass gets a new list, so the files found by one pass are not handed to the next.
  static void RunPass() {
    ImageFileList list;
    SetRandomWallpaper(list);
  }

  // Runs WaitForNextPass; false if it did not return (it is then released).
  static bool WaitReturnsWithoutHanging() {
    // The future of a std::async task blocks in its destructor until the task ends. That is why
    // the timeout branch sets the event before returning: without it a hung wait would hang the
    // test as well.
    auto waiting = std::async(std::launch::async, WaitForNextPass);
    if (waiting.wait_for(kWatchdog) == std::future_status::ready) {
      return true;
    }
    SetEvent(g_settingsChanged);
    return false;
  }

  std::string BitmapHostPath() const { return winapi::HostPathFor(WallpaperBitmapPath); }

  // Declared first because the two environment overrides below build their values from its path.
  // It is also destroyed last, after the environment is restored.
  TempTree m_tree;
  ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_tree.Path("data")};
  // The wallpaper call records its path in the store: never the real user's.
  ScopedEnvironment m_configHome{"XDG_CONFIG_HOME", m_tree.Path("config")};
  host::ScriptedHost m_host{winapi::PlatformDesktopEvents()};
};

TEST(TryOrderTest, FirstTryIsTheFirstOutputOfAFreshMt19937ModuloTheCount) {
  // First outputs of the published generator for these seeds.
  struct Case {
    DWORD seed;
    std::uint32_t firstOutput;
  };
  for (const Case& c : {Case{5489, 3499211612u}, Case{1, 1791095845u}, Case{0, 2357136044u}}) {
    for (std::size_t count : {1u, 2u, 7u, 1000u}) {
      // Every check builds a new TryOrder, so Next() is its first try. For seed 5489 and 7
      // entries, 3499211612 % 7 gives entry 1; for 1000 entries it gives 612.
      EXPECT_EQ(TryOrder(c.seed, count).Next(), c.firstOutput % count) << c.seed << " " << count;
    }
  }
}

std::vector<std::size_t> Tries(DWORD seed, std::size_t count, int tries) {
  TryOrder order(seed, count);
  std::vector<std::size_t> taken;
  for (int i = 0; i < tries; ++i) {
    taken.push_back(order.Next());
  }
  return taken;
}

// Ten tries inside one millisecond used to take one entry ten times.
TEST(TryOrderTest, TriesOfAPassTakeDistinctEntriesAndReachEveryOneOfTenOrFewer) {
  for (std::size_t count : {1u, 2u, 3u, 9u, 10u, 11u, 1000u, 1'000'000u}) {
    for (DWORD seed : {0u, 1u, 5489u, 4'000'000'000u}) {
      const std::vector<std::size_t> taken = Tries(seed, count, kMaxWallpaperTries);
      // Tries are distinct only within one round. With 3 entries just the first 3 of the ten tries
      // are compared, while with 1000 entries all ten are.
      const std::size_t distinctExpected =
          std::min(count, static_cast<std::size_t>(kMaxWallpaperTries));
      // With ten entries or fewer, this many distinct values, all below count, means that each
      // entry was reached.
      std::set<std::size_t> distinct(taken.begin(), taken.begin() + distinctExpected);
      EXPECT_EQ(distinct.size(), distinctExpected) << count << " " << seed;
      EXPECT_LT(*std::max_element(taken.begin(), taken.end()), count) << count << " " << seed;
    }
  }
}

TEST(TryOrderTest, OnceEveryEntryWasTriedANewRoundBegins) {
  // Nine tries over three entries make three full rounds; round 1, for instance, is tries 3 to 5.
  const std::vector<std::size_t> taken = Tries(77, 3, 9);
  for (std::size_t round = 0; round < 3; ++round) {
    std::set<std::size_t> entries(taken.begin() + 3 * round, taken.begin() + 3 * round + 3);
    EXPECT_EQ(entries, (std::set<std::size_t>{0, 1, 2})) << round;
  }
}

TEST(TryOrderTest, PassesStartingAtTheSameTickTakeTheSameEntriesAndOthersDiffer) {
  EXPECT_EQ(Tries(123456, 1000, 10), Tries(123456, 1000, 10));
  // Seeds one apart must already give another sequence. The vectors are compared in order, so the
  // same entries in a different order would also count as different.
  EXPECT_NE(Tries(123456, 1000, 10), Tries(123457, 1000, 10));
}

TEST(WaitMillisecondsForTest, FitsEveryMinuteValue) {
  EXPECT_EQ(WaitMillisecondsFor(0), 0u);
  EXPECT_EQ(WaitMillisecondsFor(10), 600'000u);
  // The last minute value whose milliseconds fit 32 bits, where the maximum is 4294967295. One
  // minute more, wrapped to 32 bits, would be a wait of only 12704 ms.
  EXPECT_EQ(WaitMillisecondsFor(71582), 4'294'920'000u);
  EXPECT_EQ(WaitMillisecondsFor(71583), 4'294'980'000u);  // beyond 32 bits, not wrapped
  EXPECT_EQ(WaitMillisecondsFor(INT32_MAX), std::uint64_t{INT32_MAX} * 60'000u);
  // Negative minutes give no duration at all, which keeps them apart from 0, a wait of no length.
  EXPECT_EQ(WaitMillisecondsFor(-1), std::nullopt);
  EXPECT_EQ(WaitMillisecondsFor(INT32_MIN), std::nullopt);
}

TEST_F(RotationWorkerTest, NoPicturesMeansNoWallpaperCallAndNoMessage) {
  // The content is a real JPEG, so only the upper-case extension can keep this file from being
  // used.
  m_tree.AddFile("pictures/beach.JPG", MakeJpegBytes(4, 4));
  m_tree.AddFile("pictures/notes.txt");

  RunPass();

  EXPECT_TRUE(m_host.Wallpapers().empty());
  EXPECT_TRUE(m_host.MessageBoxes().empty());
}

TEST_F(RotationWorkerTest, OnePictureBecomesTheWallpaper) {
  m_tree.AddFile("pictures/only.jpg", MakeJpegBytes(21, 13));

  RunPass();

  // Exactly one call: the first accepted wallpaper ends the pass.
  EXPECT_EQ(m_host.Wallpapers(), std::vector<std::string>{BitmapHostPath()});
  EXPECT_TRUE(m_host.MessageBoxes().empty());
  Magick::Image bitmap(BitmapHostPath());
  EXPECT_EQ(bitmap.columns(), 21u);
  EXPECT_EQ(bitmap.magick(), "BMP");
}

TEST_F(RotationWorkerTest, RefusedWallpaperGivesTenConversionsThenOneMessage) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(9, 9));
  m_tree.AddFile("pictures/sub/b.jpg", MakeJpegBytes(9, 9));
  int freshBitmaps = 0;
  // The handler deletes the bitmap it is given, so remove() succeeds on the next call only if that
  // try wrote the file again.
  m_host.answerSetWallpaper = [&](const std::string& path) {
    // Every try writes the bitmap anew, also after a refused one.
    freshBitmaps += std::filesystem::remove(path) ? 1 : 0;
    return false;
  };

  RunPass();

  // Two pictures still give ten tries, because the order starts a new round once both were taken.
  EXPECT_EQ(m_host.Wallpapers().size(), 10u);
  EXPECT_EQ(freshBitmaps, 10);
  ASSERT_EQ(m_host.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_host.MessageBoxes()[0].text, kTriesExhausted);

  RunPass();  // the next pass counts its tries afresh
  EXPECT_EQ(m_host.Wallpapers().size(), 20u);
  EXPECT_EQ(m_host.MessageBoxes().size(), 2u);
}

// Each bad picture fails its try; the worker tells the user after ten and goes on.
TEST_F(RotationWorkerTest, UnreadablePicturesFailTriesAndTheWorkerGoesOn) {
  const std::string jpeg = MakeJpegBytes(16, 16);
  m_tree.AddFile("pictures/empty.jpg", "");
  m_tree.AddFile("pictures/text.jpg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  m_tree.AddFile("pictures/huge.jpg", testing_support::WithClaimedSize(jpeg, 65500, 65500));
  m_tree.AddFile("pictures/caption:x.jpg[1x1]", "not a picture");
  std::filesystem::create_symlink(m_tree.Path("gone.jpg"), m_tree.Path("pictures/gone.jpg"));

  RunPass();
  EXPECT_TRUE(m_host.Wallpapers().empty());
  EXPECT_EQ(m_host.MessageBoxes().size(), 1u);

  // Empties the folder so that the next pass can pick only good.jpg. Removing the symbolic link
  // removes the link itself, so its absent target does not matter.
  for (const auto& bad : std::filesystem::directory_iterator(m_tree.Path("pictures"))) {
    std::filesystem::remove(bad.path());
  }
  m_tree.AddFile("pictures/good.jpg", jpeg);
  RunPass();
  EXPECT_EQ(m_host.Wallpapers().size(), 1u);
  // The host's lists grow over the whole test, so a count still at 1 means the good pass showed no
  // message.
  EXPECT_EQ(m_host.MessageBoxes().size(), 1u);
}

// Whatever a try throws fails that try only: the next try follows, and ten
// such tries end in the one message.
TEST_F(RotationWorkerTest, ATryThatThrowsFailsOnlyThatTry) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  m_tree.AddFile("pictures/b.jpg", MakeJpegBytes(8, 8));
  struct Case {
    const char* what;
    int throwingCalls;
    std::size_t messages;
  };
  for (const Case& c : {Case{"first call out of memory", 1, 0}, Case{"every call", 100, 1}}) {
    int calls = 0;
    m_host.answerSetWallpaper = [&](const std::string&) -> bool {
      if (++calls <= c.throwingCalls) {
        throw std::bad_alloc();
      }
      return true;
    };
    const std::size_t messagesBefore = m_host.MessageBoxes().size();
    RunPass();
    // One throwing call gives min(1 + 1, 10) = 2 calls, the second of which succeeds. With 100 the
    // pass stops at its limit of 10 and shows the message.
    EXPECT_EQ(calls, std::min(c.throwingCalls + 1, kMaxWallpaperTries)) << c.what;
    EXPECT_EQ(m_host.MessageBoxes().size() - messagesBefore, c.messages) << c.what;
  }
}

TEST_F(RotationWorkerTest, UnwritableBitmapFolderFailsTriesAndTheWorkerGoesOn) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  {
    // The data folder would lie beneath a regular file, so it cannot be created whatever the
    // user's permissions are. The end of the block restores the usable folder for the second pass.
    ScopedEnvironment blocked("XDG_DATA_HOME", m_tree.AddFile("plainfile") + "/data");
    RunPass();
  }
  EXPECT_TRUE(m_host.Wallpapers().empty());
  EXPECT_EQ(m_host.MessageBoxes().size(), 1u);

  RunPass();
  EXPECT_EQ(m_host.Wallpapers().size(), 1u);
}

TEST_F(RotationWorkerTest, SettingsChangedDuringAPassEndItsWaitAtOnce) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  struct Case {
    const char* when;
    bool wallpaperTaken;
  };
  for (const Case& c : {Case{"during the conversion", true},
                        Case{"while the failure message is shown", false}}) {
    m_host.answerSetWallpaper = [&](const std::string&) {
      if (c.wallpaperTaken) {
        SetEvent(g_settingsChanged);  // as the settings dialog's OK does
      }
      return c.wallpaperTaken;
    };
    // Reached only in the second case, where ten refusals lead to the message. In the first case
    // the wallpaper is accepted and the event is set in the handler above.
    m_host.answerMessageBox = [](const host::ScriptedHost::MessageBoxRequest&) {
      SetEvent(g_settingsChanged);
      return host::MessageBoxAnswer::Ok;
    };
    // Ten minutes is far beyond the 30 second watchdog, so a wait that returns in time was ended
    // by the event.
    g_rotateMinutes = 10;
    RunPass();
    EXPECT_TRUE(WaitReturnsWithoutHanging()) << c.when;
  }
}

TEST_F(RotationWorkerTest, WaitEndsOnASettingsChangeForEveryMinuteValue) {
  for (LONG minutes : {LONG{-1}, LONG{10}, LONG{71583}, LONG{INT32_MAX}}) {
    g_rotateMinutes = minutes;
    // Set again for each value, since the wait before it used up the signal.
    SetEvent(g_settingsChanged);
    EXPECT_TRUE(WaitReturnsWithoutHanging()) << minutes;
  }
}

TEST_F(RotationWorkerTest, ZeroMinutesWaitsNotAtAll) {
  // The event is left unset here, so only the zero duration can end the wait.
  g_rotateMinutes = 0;
  EXPECT_TRUE(WaitReturnsWithoutHanging());
}

// The thread function itself, in a child process: it never returns, so the
// child ends from inside the desktop once the expected passes have happened.
class RotationThreadProcTest : public RotationWorkerTest {
 protected:
  void RunWorkerUntilWallpaperCall(int lastCall) {
    // In this style the child starts the test program anew and runs the test from its beginning.
    // The pictures and minutes set before the call are thus set up again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          alarm(60);  // watchdog: a hang ends the child by a signal, failing the test
          int calls = 0;
          m_host.answerSetWallpaper = [&](const std::string&) {
            // Reaching the expected call is the success: _Exit leaves at once with code 0, without
            // unwinding the worker's endless loop.
            if (++calls == lastCall) {
              std::_Exit(0);
            }
            // With zero minutes no event is set, so the passes must follow one another without its
            // help.
            if (g_rotateMinutes != 0) {
              SetEvent(g_settingsChanged);  // the user pressed OK meanwhile
            }
            return true;
          };
          RotationThreadProc(nullptr);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

TEST_F(RotationThreadProcTest, ZeroMinutesMakesPassesFollowWithoutPause) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  g_rotateMinutes = 0;
  RunWorkerUntilWallpaperCall(3);
}

// A pass whose very end throws (here the message box) does not end the worker.
TEST_F(RotationThreadProcTest, AnExceptionOutOfAPassLeavesTheWorkerRunning) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  g_rotateMinutes = 0;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        int calls = 0;
        m_host.answerSetWallpaper = [&](const std::string&) {
          // The first ten calls are the refused tries of one pass. An eleventh can come only from
          // a later pass, after the message box has thrown.
          if (++calls > kMaxWallpaperTries) {
            std::_Exit(0);  // the second pass began
          }
          return false;
        };
        m_host.answerMessageBox = [](const host::ScriptedHost::MessageBoxRequest&) -> host::MessageBoxAnswer {
          throw std::runtime_error("the box could not be shown");
        };
        RotationThreadProc(nullptr);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RotationThreadProcTest, SettingsChangeStartsTheNextPassAtOnce) {
  m_tree.AddFile("pictures/a.jpg", MakeJpegBytes(8, 8));
  // The child's alarm comes after 60 seconds, long before ten minutes are over, so the second call
  // depends on the event set during the first.
  g_rotateMinutes = 10;
  RunWorkerUntilWallpaperCall(2);
}

}  // namespace
