// Start-up of the application object, its settings in the registry, and the
// ways it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/brelo_app.h"
#include "app/settings.h"
#include "rotation/shared_settings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_desktop.h"

namespace {

using brelo_test::ScopedEnv;
using brelo_test::TempDir;

// A stored value of either type, to prepare the registry before start-up.
struct StoredValue {
  // Decides how `bytes` are laid out: REG_DWORD carries the four bytes of the number, REG_SZ the
  // characters and their closing zero.
  DWORD type;
  std::string bytes;
};

// Copies the number's bytes as they lie in memory, so `Dword(0xFFFFFFFBu)` stores the same four
// bytes as a signed -5.
StoredValue Dword(DWORD value) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}
// The closing zero is part of the stored size: `Text("")` stores one byte, and the 1024-character
// case below stores 1025.
StoredValue Text(const std::string& text) { return {REG_SZ, text + '\0'}; }

class StartupTest : public ::testing::Test {
 protected:
  // `theApp` is one global that outlives each test, so the frame a test opened has to go before
  // the next `InitInstance`. Tests that end through `Run` have already set the pointer to null.
  // Pumping afterwards keeps messages left by the closing from reaching the next test.
  void TearDown() override {
    if (theApp.m_pMainWnd != nullptr) theApp.m_pMainWnd->DestroyWindow();
    winapi::PumpPendingMessages();
  }

  // Creates the key if it is not there yet, then writes one value below it. A failed ASSERT
  // returns from this helper only; the calling test records the failure and runs on.
  static void Store(LPCSTR name, const StoredValue& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, value.type,
                             reinterpret_cast<const BYTE*>(value.bytes.data()),
                             static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Has to match the value `m_config` gives XDG_CONFIG_HOME; the tests that write the store by
  // hand rely on it.
  std::filesystem::path StoreFolder() const {
    return std::filesystem::path(m_home.path()) / "config" / "brelo";
  }

  // Gives an empty string when there is no file, so a comparison of before and after also notices
  // a file that start-up created.
  std::string StoreFileText() const {
    std::ifstream file(StoreFolder() / "registry.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Members are built in the order declared: `m_home` must come first, because the two variables
  // below take their paths from it, and it is destroyed after them.
  TempDir m_home;
  ScopedEnv m_config{"XDG_CONFIG_HOME", m_home.path() + "/config"};
  ScopedEnv m_data{"XDG_DATA_HOME", m_home.path() + "/data"};
  testing_support::ScriptedDesktop m_desktop;
};

TEST_F(StartupTest, FirstStartRunsHiddenWithTheDefaultsAndCreatesOnlyTheEmptyKey) {
  ASSERT_TRUE(theApp.InitInstance());

  ASSERT_NE(theApp.m_pMainWnd, nullptr);
  HWND frame = theApp.m_pMainWnd->GetSafeHwnd();
  char title[32] = {};
  GetWindowTextA(frame, title, sizeof title);
  EXPECT_STREQ(title, "Brelo");
  // The main window exists but stays hidden.
  EXPECT_FALSE(IsWindowVisible(frame));
  EXPECT_EQ(g_rotateMinutes.load(), 10);
  EXPECT_EQ(g_imageDirectory.Get(), ".");
  EXPECT_NE(g_settingsChanged, nullptr);

  const std::string store = StoreFileText();
  // The key's heading is there although no value is: opening the settings creates the key, and the
  // defaults above live in memory only.
  EXPECT_NE(store.find("[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]"), std::string::npos);
  EXPECT_EQ(store.find("Rotate Time"), std::string::npos) << "nothing is written before OK";
}

// One row of the table below. `std::nullopt` means the value is not stored at all, which differs
// from storing an empty one: a missing directory loads as ".", an empty one as "".
struct StoredCase {
  const char* name;
  std::optional<StoredValue> rotateTime;
  std::optional<StoredValue> imageDirectory;
  LONG expectedMinutes;
  std::string expectedDirectory;
  // GoogleTest finds this friend by argument lookup and prints the case's name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const StoredCase& stored, std::ostream* out) { *out << stored.name; }
};

class StoredSettingsTest : public StartupTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettingsTest, LoadAsTheUserLeftThem) {
  const StoredCase& stored = GetParam();
  if (stored.rotateTime) Store(kRotateTimeValue, *stored.rotateTime);
  if (stored.imageDirectory) Store(kImageDirectoryValue, *stored.imageDirectory);
  // Taken after the values are stored and before start-up, so that any difference later comes from
  // `InitInstance`.
  const std::string before = StoreFileText();

  ASSERT_TRUE(theApp.InitInstance());

  EXPECT_EQ(g_rotateMinutes.load(), stored.expectedMinutes);
  EXPECT_EQ(g_imageDirectory.Get(), stored.expectedDirectory);
  EXPECT_EQ(StoreFileText(), before) << "start-up writes nothing back";
}

// 1510 characters, well past MAX_PATH (260), so a fixed path buffer on the way would cut it and
// fail the comparison.
const std::string kLongDirectory = "/pictures/" + std::string(1500, 'd');

// The limits follow from 60000 ms a minute: 71582 minutes are 4294920000 ms, below 2^32, while
// 71583 are 4294980000 ms, above it. A value of the wrong type counts as missing, so the text "5"
// gives ten minutes, not five. The names become part of the test names and must stay unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredSettingsTest,
    ::testing::Values(
        StoredCase{"Stored", Dword(25), Text("/home/u/Pictures"), 25, "/home/u/Pictures"},
        StoredCase{"ZeroMinutesMeanTen", Dword(0), std::nullopt, 10, "."},
        // Outside 1..71582 (whose milliseconds fit a 32-bit wait) reads as ten.
        StoredCase{"NegativeMinutesMeanTen", Dword(0xFFFFFFFBu), std::nullopt, 10, "."},
        StoredCase{"AllBitsSetMeanTen", Dword(0xFFFFFFFFu), std::nullopt, 10, "."},
        StoredCase{"LowestNegativeMeansTen", Dword(0x80000000u), std::nullopt, 10, "."},
        StoredCase{"OneMinuteOverTheLongestMeansTen", Dword(71583), std::nullopt, 10, "."},
        StoredCase{"TheLongestWait", Dword(71582), std::nullopt, 71582, "."},
        StoredCase{"OneMinute", Dword(1), std::nullopt, 1, "."},
        StoredCase{"DirectoryOfAnyLength", std::nullopt, Text(kLongDirectory), 10, kLongDirectory},
        StoredCase{"DirectoryOfExactly1024Bytes", std::nullopt, Text(std::string(1024, 'x')), 10,
                   std::string(1024, 'x')},
        StoredCase{"MinutesOfTheWrongTypeAreAbsent", Text("5"), std::nullopt, 10, "."},
        StoredCase{"DirectoryOfTheWrongTypeIsAbsent", std::nullopt, Dword(7), 10, "."},
        StoredCase{"EmptyDirectory", std::nullopt, Text(""), 10, ""}),
    [](const ::testing::TestParamInfo<StoredCase>& param) { return param.param.name; });

TEST_F(StartupTest, KeyThatCannotBeOpenedGivesAnEmptyDirectoryAndTenMinutes) {
  std::filesystem::create_directories(m_home.path());
  // A plain file at the path of the configuration folder keeps `config/brelo` from being created
  // below it. The directory then loads as "", not as the "." of a key that opens but holds no
  // value.
  std::ofstream(m_home.path() + "/config") << "a file where the folder should be";

  ASSERT_TRUE(theApp.InitInstance());

  EXPECT_EQ(g_rotateMinutes.load(), 10);
  EXPECT_EQ(g_imageDirectory.Get(), "");
}

TEST_F(StartupTest, DamagedStoreGivesTheDefaultsAndIsKeptForTheUser) {
  std::filesystem::create_directories(StoreFolder());
  // Breaks off inside a value's name, as a write cut short would leave it.
  const std::string damaged = "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n\"Rotate Ti";
  std::ofstream(StoreFolder() / "registry.txt") << damaged;

  ASSERT_TRUE(theApp.InitInstance());

  EXPECT_EQ(g_rotateMinutes.load(), 10);
  EXPECT_EQ(g_imageDirectory.Get(), ".");
  std::string keptAs;
  // Searches by content, not by name: any other file in the folder with exactly the damaged bytes
  // is the kept copy.
  for (const auto& entry : std::filesystem::directory_iterator(StoreFolder())) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    if (entry.path().filename() != "registry.txt" && text.str() == damaged) {
      keptAs = entry.path().string();
    }
  }
  ASSERT_FALSE(keptAs.empty());
  // The user is told once where it went.
  const auto boxes = m_desktop.desktop.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(keptAs), std::string::npos) << boxes[0].text;

  // The next change of the registry finds a sound file: nothing more to tell.
  g_rotateMinutes = 12;
  // Saving writes the registry again; the report after it must add no second box, so the count
  // stays at one.
  EXPECT_TRUE(SaveSettings());
  ReportSetAsideSettingsFile();
  EXPECT_EQ(m_desktop.desktop.MessageBoxes().size(), 1u);
}

TEST_F(StartupTest, HandEditedStoreIsReadAndLeftAsItIs) {
  Store(kRotateTimeValue, Dword(25));
  Store(kImageDirectoryValue, Text("/home/u/Bilder"));
  // Starts with a UTF-8 byte order mark; the loop then turns each line end into CR LF, and
  // comments and an unfinished last line follow. The old text has to be read before the stream
  // below truncates the file.
  std::string edited = "\xEF\xBB\xBF";
  for (char c : StoreFileText()) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
  edited += "\r\n# my note\r\n\r\n# no newline after this";
  std::ofstream(StoreFolder() / "registry.txt", std::ios::binary) << edited;

  ASSERT_TRUE(theApp.InitInstance());

  EXPECT_EQ(g_rotateMinutes.load(), 25);
  EXPECT_EQ(g_imageDirectory.Get(), "/home/u/Bilder");
  EXPECT_EQ(StoreFileText(), edited);
  EXPECT_TRUE(m_desktop.desktop.MessageBoxes().empty());
}

TEST_F(StartupTest, SavedSettingsComeBackAtTheNextStart) {
  g_rotateMinutes = 71582;
  g_imageDirectory.Set(kLongDirectory);
  EXPECT_TRUE(SaveSettings());

  // Read straight from the registry: the two globals already hold these values before
  // `InitInstance` loads them again.
  EXPECT_EQ(ReadRotateTime(), 71582u);
  EXPECT_EQ(ReadImageDirectory(), kLongDirectory);
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_EQ(g_rotateMinutes.load(), 71582);
  EXPECT_EQ(g_imageDirectory.Get(), kLongDirectory);
}

// Quit from the menu, and a termination signal (a WM_CLOSE for the thread),
// both close the frame and end the message loop.
class EndingTest : public StartupTest, public ::testing::WithParamInterface<bool> {};

// The message is posted before `Run`, which blocks until the loop ends, and waits in the queue
// until the loop takes it. The handle is saved first because `m_pMainWnd` is null afterwards.
TEST_P(EndingTest, ClosesTheFrameAndEndsTheLoop) {
  ASSERT_TRUE(theApp.InitInstance());
  HWND frame = theApp.m_pMainWnd->GetSafeHwnd();
  const bool fromTheMenu = GetParam();
  if (fromTheMenu) {
    PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0);
  } else {
    // A thread message carries no window handle, so dispatching it reaches no window procedure;
    // the application's own loop has to act on it.
    PostThreadMessageA(GetCurrentThreadId(), WM_CLOSE, 0, 0);
  }

  EXPECT_EQ(theApp.Run(), 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(QuitOrSignal, EndingTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Quit" : "Signal"; });

}  // namespace
