/*
 * Exercises the registry calls together with the text file that stores the current user's keys.
 * The fixture points XDG_CONFIG_HOME into a temporary folder, so each test starts without a store;
 * OpenKey creates the key and the file, and the helpers then write and read values through the
 * handle. Most checks look at both sides, the result of the call and the text or folder entries on
 * disk. Later tests damage the file, take away its permissions, replace the system calls of the
 * writer, or let two writers work at once.
 */
#include "platform/winapi/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/winapi/registry_store_file.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using brelo_test::ScopedEnv;
using brelo_test::TempDir;

constexpr LPCSTR kKey = "SOFTWARE\\Quorvane\\Brelo";

// A file that cannot be opened reads as empty text and reports no failure of its own.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no fixed order; sorting lets two listings be compared directly.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Tells a replaced file from an untouched one: a new file renamed over the store has another inode
// even if its text is the same.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// The error starts as -1, so a result that was never filled in cannot pass for ERROR_SUCCESS.
struct Queried {
  LONG error = -1;
  DWORD type = REG_NONE;
  std::string bytes;
};

// Asks for the size first, then reads the value, as a careful caller does.
Queried Query(HKEY key, LPCSTR name) {
  Queried result;
  DWORD size = 0;
  result.error = RegQueryValueExA(key, name, nullptr, &result.type, nullptr, &size);
  if (result.error != ERROR_SUCCESS) return result;
  // The size counts bytes as stored, with the terminating zero of a text: "abc" needs 4.
  result.bytes.assign(size, '\0');
  result.error = RegQueryValueExA(key, name, nullptr, &result.type,
                                  reinterpret_cast<LPBYTE>(result.bytes.data()), &size);
  // The second call reports the size again, and the result is fitted to that.
  result.bytes.resize(size);
  return result;
}

// Passes the number's bytes in the order the host keeps them; DwordBytes builds the same bytes for
// comparison.
LONG SetDword(HKEY key, LPCSTR name, DWORD number) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof number);
}

// Writes the text with its terminating zero byte, as the program saves it.
LONG SetText(HKEY key, LPCSTR name, const std::string& text) {
  // The byte at text.size() is the zero that c_str() guarantees, so reading one byte past the text
  // is allowed.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

std::string DwordBytes(DWORD number) {
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

class RegistryTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the handles are closed while XDG_CONFIG_HOME still
  // points to this test's folder. Only keys opened through OpenKey are listed; a test that calls
  // RegCreateKeyA itself closes its own handle.
  void TearDown() override {
    for (HKEY key : m_keys) RegCloseKey(key);
  }

  // Creates the key if it is missing, which can write the store. A failure is recorded but does
  // not stop the test, and the caller then gets a null handle.
  HKEY OpenKey(LPCSTR path = kKey) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS) << path;
    if (key != nullptr) m_keys.push_back(key);
    return key;
  }

  std::string StoreFolder() const { return m_dir.path() + "/config/brelo"; }
  std::string StorePath() const { return StoreFolder() + "/registry.txt"; }
  std::string StoreText() const { return ReadFile(StorePath()); }
  // Finds the files set aside by their prefix only; the rest of the name is left open. The store
  // folder must exist, or the directory iterator throws.
  std::vector<std::string> DamagedCopies() const {
    std::vector<std::string> copies;
    for (const std::string& name : FolderEntries(StoreFolder())) {
      if (name.starts_with("registry.txt.damaged-")) copies.push_back(name);
    }
    return copies;
  }

  TempDir m_dir;
  // Uses m_dir's path, so it must be declared after it. It is also destroyed first, which ends the
  // override before the folder object goes.
  ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.path() + "/config"};
  std::vector<HKEY> m_keys;
};

TEST_F(RegistryTest, FirstOpenCreatesTheEmptyKeyWithItsParents) {
  HKEY key = OpenKey();
  EXPECT_EQ(Query(key, "Rotate Time").error, ERROR_FILE_NOT_FOUND);
  const std::string text = StoreText();
  EXPECT_TRUE(text.starts_with("# Brelo registry of the current user. Brelo replaces this file whole"
                               " on every change; the last line marks a complete file.\n"))
      << text;
  // Every parent key has a section of its own. The newline in front of each pattern makes it match
  // only at the start of a line.
  for (const char* section :
       {"\n[HKEY_CURRENT_USER\\SOFTWARE]\n", "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n",
        "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n"}) {
    EXPECT_NE(text.find(section), std::string::npos) << section << " in\n" << text;
  }
  EXPECT_EQ(ModeOf(StorePath()), 0600u);
  EXPECT_EQ(ModeOf(StoreFolder()), 0700u);

  // Opening it again, in any letter case, reads only.
  const ino_t inode = InodeOf(StorePath());
  OpenKey("software\\QUORVANE\\brelo");
  // The inode would reveal a rewrite with identical text, which the comparison of the text alone
  // would miss.
  EXPECT_EQ(InodeOf(StorePath()), inode);
  EXPECT_EQ(StoreText(), text);
}

TEST_F(RegistryTest, DwordsRoundTripWithTheirBitsAsTheyAre) {
  // Numbers are stored as eight lower-case hex digits without regard to sign: -5 is 0xFFFFFFFB as
  // a DWORD and is written as fffffffb.
  const struct {
    DWORD number;
    const char* line;
  } cases[] = {
      {0, "\"Rotate Time\"=dword:00000000\n"},
      {10, "\"Rotate Time\"=dword:0000000a\n"},
      {static_cast<DWORD>(-5), "\"Rotate Time\"=dword:fffffffb\n"},
      {0x7FFFFFFF, "\"Rotate Time\"=dword:7fffffff\n"},
      {0xFFFFFFFF, "\"Rotate Time\"=dword:ffffffff\n"},
  };
  HKEY key = OpenKey();
  for (const auto& c : cases) {
    ASSERT_EQ(SetDword(key, "Rotate Time", c.number), ERROR_SUCCESS);
    const Queried read = Query(key, "Rotate Time");
    EXPECT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(read.type, REG_DWORD);
    EXPECT_EQ(read.bytes, DwordBytes(c.number));
    EXPECT_NE(StoreText().find(c.line), std::string::npos) << c.line;
  }
}

TEST_F(RegistryTest, TextsRoundTripWithTheirTerminatingZero) {
  // Quote, backslash, newline and tab get short escapes, other control bytes become \x and two hex
  // digits, and UTF-8 letters stay as they are. The row of 2000 letters names no line and checks
  // the round trip alone.
  const struct {
    std::string text;
    const char* line;  // how it reads in the file
  } cases[] = {
      {"", "\"Image Directory\"=\"\"\n"},
      {".", "\"Image Directory\"=\".\"\n"},
      {std::string(2000, 'x'), nullptr},
      {"/home/zoë/Bilder/Ferien 2024 — Meer",
       "\"Image Directory\"=\"/home/zoë/Bilder/Ferien 2024 — Meer\"\n"},
      {"say \"hi\"\\dir\nnext\tline\x01\x7f",
       "\"Image Directory\"=\"say \\\"hi\\\"\\\\dir\\nnext\\tline\\x01\\x7f\"\n"},
  };
  HKEY key = OpenKey();
  for (const auto& c : cases) {
    ASSERT_EQ(SetText(key, "Image Directory", c.text), ERROR_SUCCESS);
    const Queried read = Query(key, "Image Directory");
    EXPECT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(read.type, REG_SZ);
    // The zero is part of the value: an empty text reads back as one byte, not none.
    EXPECT_EQ(read.bytes, c.text + '\0');
    if (c.line != nullptr) {
      EXPECT_NE(StoreText().find(c.line), std::string::npos) << c.line;
    }
  }
}

TEST_F(RegistryTest, QueryReportsTypeAndSizeAsThePlatformDoes) {
  HKEY key = OpenKey();
  ASSERT_EQ(SetText(key, "Image Directory", "/pictures"), ERROR_SUCCESS);

  DWORD type = REG_NONE;
  // With a null buffer the call only reports type and size. The name is given in lower case here,
  // so this also shows that value names match in any letter case.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "image directory", nullptr, &type, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The nine characters of "/pictures" and the terminating zero.
  EXPECT_EQ(size, 10u);

  // Too small: the size needed, the buffer left as it was.
  char buffer[4] = {'a', 'b', 'c', 'd'};
  // The size is the buffer's capacity on the way in and the value's size on the way out: 4 becomes
  // 10.
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(key, "Image Directory", nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");

  // A text where a number is expected keeps its own type for the caller to judge.
  DWORD number = 0;
  type = REG_DWORD;
  size = sizeof number;
  ASSERT_EQ(SetText(key, "Rotate Time", "12"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Rotate Time", nullptr, &type, reinterpret_cast<LPBYTE>(&number),
                             &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // "12" and its zero take 3 bytes, which fit into the 4 of the number, so the call succeeds and
  // only the type tells the caller that this is no DWORD.
  EXPECT_EQ(size, 3u);

  EXPECT_EQ(Query(key, "Missing").error, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, WritesOfTheWrongShapeAreRefusedOrCompleted) {
  HKEY key = OpenKey();
  const DWORD number = 7;
  const auto* bytes = reinterpret_cast<const BYTE*>(&number);
  // A REG_DWORD needs exactly four bytes and a buffer, and a type other than text or number is
  // turned down. The query after these calls shows that none of them left a value behind.
  EXPECT_EQ(RegSetValueExA(key, "Rotate Time", 0, REG_DWORD, bytes, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "Rotate Time", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "Rotate Time", 0, 3 /* REG_BINARY */, bytes, 4),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Query(key, "Rotate Time").error, ERROR_FILE_NOT_FOUND);

  // A text given without its zero byte reads back terminated.
  ASSERT_EQ(
      RegSetValueExA(key, "Image Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
      ERROR_SUCCESS);
  // Four characters are taken from the literal, the last being its own zero; three bytes went in
  // and four come out.
  EXPECT_EQ(Query(key, "Image Directory").bytes, std::string("abc", 4));
}

TEST_F(RegistryTest, HandlesAndKeyNames) {
  HKEY key = nullptr;
  // Refused are an empty part between two backslashes, a leading backslash, a line break, which
  // would split the key's section line in the file, and a null place for the handle. The handle
  // variable stays null throughout.
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\\\Brelo", &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "\\SOFTWARE", &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\nBrelo", &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key, nullptr);

  // A key below an open key is the same key as the full path names.
  HKEY parent = OpenKey("SOFTWARE\\Quorvane");
  ASSERT_EQ(RegCreateKeyA(parent, "Brelo", &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Rotate Time", 3), ERROR_SUCCESS);
  // Read through a second handle opened by the full path, so the value must have reached the same
  // key.
  EXPECT_EQ(Query(OpenKey(), "Rotate Time").bytes, DwordBytes(3));

  // A closed handle stays invalid for closing and for writing, while closing the predefined root
  // key reports success.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, "Rotate Time", 4), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DamagedFileIsSetAsideAndReadsAsEmpty) {
  HKEY key = OpenKey();
  ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
  const std::string sound = StoreText();
  // A sound file ends with "# end" and a newline, six characters. Cutting 4 of them leaves "# ",
  // cutting 3 leaves "# e", and cutting from the mark on leaves whole lines without a mark; each
  // counts as damage, as does a value that follows the mark.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"garbage",
       "\x7f"
       "ELF\x02\x01"},
      {"empty", ""},
      {"cut short", sound.substr(0, sound.size() - 4)},
      {"cut at a line", sound.substr(0, sound.rfind("# end"))},
      {"bad escape", "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n\"a\"=\"\\q\"\n# end\n"},
      {"value outside a key", "\"Rotate Time\"=dword:00000005\n# end\n"},
      {"other root", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n# end\n"},
      {"value after the end mark", sound + "\"Rotate Time\"=dword:00000009\n"},
      {"end mark cut short", sound.substr(0, sound.size() - 3)},
  };
  std::size_t damagedBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(StorePath(), c.text);
    // The handle was opened before the damage and stays valid; the value is merely not found.
    EXPECT_EQ(Query(key, "Rotate Time").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StoreText(), c.text);  // reading alone changes nothing

    // The next open rewrites the store; the damaged file is kept, earlier ones too.
    OpenKey();
    const std::vector<std::string> damaged = DamagedCopies();
    // Exactly one more copy in each round: none is overwritten by the next, and the count would go
    // wrong for all later rounds, so the test stops here.
    ASSERT_EQ(damaged.size(), damagedBefore + 1);
    damagedBefore = damaged.size();
    // The copy is recognised by its contents, since its full name is not known beforehand.
    bool kept = false;
    for (const std::string& name : damaged)
      kept = kept || ReadFile(StoreFolder() + "/" + name) == c.text;
    EXPECT_TRUE(kept);
    EXPECT_TRUE(StoreText().ends_with("\n# end\n"));
    // The old handle can write again once the store is rebuilt, without being opened anew.
    EXPECT_EQ(SetDword(key, "Rotate Time", 6), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Rotate Time").bytes, DwordBytes(6));
  }
}

enum class Unreadable { kStoreIsAFolder, kNoPermission };

// Runs `calls` in a child process that has dropped root, so permissions hold.
int AsOtherUser(const std::function<int()>& calls) {
  // The child reports only through its exit status: test failures recorded in it never reach the
  // parent, so `calls` must return a small number, with 0 for success.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, because a process that has given up root may no longer change it.
    // Status 99 marks a failed drop.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    // _exit skips destructors and exit handlers, so the child does not clean up objects that the
    // parent still uses.
    _exit(calls());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and yields -1, which no caller takes for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, UnreadableFileFailsEveryCallAndIsLeftAlone) {
  for (Unreadable how : {Unreadable::kStoreIsAFolder, Unreadable::kNoPermission}) {
    SCOPED_TRACE(how == Unreadable::kStoreIsAFolder ? "folder" : "permission");
    HKEY key = OpenKey();
    ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
    const std::string before = StoreText();
    // Returns a number instead of using EXPECT, because it may run in the child process of
    // AsOtherUser.
    auto expectFailures = [&] {
      HKEY other = nullptr;
      const bool allFail =
          Query(key, "Rotate Time").error == ERROR_ACCESS_DENIED &&
          SetDword(key, "Rotate Time", 6) == ERROR_ACCESS_DENIED &&
          RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Other", &other) == ERROR_ACCESS_DENIED &&
          other == nullptr;
      return allFail ? 0 : 1;
    };
    if (how == Unreadable::kStoreIsAFolder) {
      // The real store waits under another name while a folder takes its place, so that opening
      // the path finds something that cannot be read as a file.
      fs::rename(StorePath(), StorePath() + ".kept");
      fs::create_directory(StorePath());
      EXPECT_EQ(expectFailures(), 0);
      EXPECT_TRUE(fs::is_empty(StorePath()));
      fs::remove(StorePath());
      fs::rename(StorePath() + ".kept", StorePath());
    } else if (geteuid() == 0) {
      // Permission bits do not hold root back, so another user makes the calls; the store's modes
      // of 0600 and 0700 already shut that user out.
      EXPECT_EQ(AsOtherUser(expectFailures), 0);
    } else {
      chmod(StorePath().c_str(), 0);
      EXPECT_EQ(expectFailures(), 0);
      chmod(StorePath().c_str(), 0600);
    }
    EXPECT_EQ(StoreText(), before);
    // A file that cannot be read is not treated as damaged: it is neither set aside nor replaced
    // by an empty store.
    EXPECT_TRUE(DamagedCopies().empty());
  }
}

TEST_F(RegistryTest, KeyThatCannotBeCreatedFails) {
  WriteFile(m_dir.path() + "/file", "x");
  const struct {
    const char* what;
    std::string configHome;
  } cases[] = {
      {"config home below a file", m_dir.path() + "/file/config"},
      {"config home is a file", m_dir.path() + "/file"},
  };
  for (const auto& c : cases) {
    // Overrides the fixture's value for one round; the fixture's folder applies again at the end
    // of the loop body.
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS) << c.what;
    EXPECT_EQ(key, nullptr) << c.what;
  }
  // The plain file that stands in the way keeps its contents.
  EXPECT_EQ(ReadFile(m_dir.path() + "/file"), "x");
}

// Puts a carriage return before every newline, so "a\n" becomes "a\r\n". The input must have plain
// newlines, or the carriage returns would double.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_F(RegistryTest, HandEditedFileIsReadAsItStands) {
  HKEY key = OpenKey();
  ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "Image Directory", "/home/u/Bilder"), ERROR_SUCCESS);
  const std::string sound = StoreText();
  // Drops the newline after the end mark, so the file stops right behind "# end".
  const std::string withoutLastNewline = sound.substr(0, sound.size() - 1);
  // Blank lines and comments may follow the end mark. A value there makes the file damaged, as
  // DamagedFileIsSetAsideAndReadsAsEmpty shows.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"byte order mark", "\xEF\xBB\xBF" + sound},
      {"CR LF line ends", WithCrLf(sound)},
      {"blank lines and comments after the end mark", sound + "\n  \n# my note\n\n"},
      {"no final newline", withoutLastNewline},
      {"end mark with trailing blanks", withoutLastNewline + "  \n"},
      {"everything at once", "\xEF\xBB\xBF" + WithCrLf(withoutLastNewline + "\n\n# kept\n\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(StorePath(), c.text);
    EXPECT_EQ(Query(key, "Rotate Time").bytes, DwordBytes(5));
    EXPECT_EQ(Query(key, "Image Directory").bytes, std::string("/home/u/Bilder") + '\0');
    OpenKey();  // the key is there: nothing to write
    EXPECT_EQ(StoreText(), c.text);
    EXPECT_TRUE(DamagedCopies().empty());
  }
}

// Runs `calls` where the store cannot be written: as another user when this
// is root (who may write anywhere), else with the permissions taken away.
int WithReadOnlyStore(const std::string& folder, const std::string& file,
                      const std::function<int()>& calls) {
  // Both modes matter: replacing a file by rename needs write permission on its folder, not on the
  // file itself.
  chmod(file.c_str(), 0444);
  chmod(folder.c_str(), 0555);
  const int result = geteuid() == 0 ? AsOtherUser(calls) : calls();
  // The modes go back to those the store is created with, so later calls in the test can write
  // again.
  chmod(folder.c_str(), 0700);
  chmod(file.c_str(), 0600);
  return result;
}

TEST_F(RegistryTest, OpeningToReadWritesNothingAndWorksOnAReadOnlyStore) {
  HKEY missing = nullptr;
  // Unlike RegCreateKeyA, this call does not create a missing key, and not even the store file
  // appears.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(fs::exists(StorePath()));

  HKEY key = OpenKey();
  ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
  const std::string before = StoreText();
  // The folders above must let another user through.
  for (fs::path up = StoreFolder(); up != fs::path(m_dir.path()).parent_path(); up = up.parent_path())
    chmod(up.c_str(), 0755);

  // Each failed check adds 1 to the returned count, which also survives as the exit status of a
  // child process. The handle is opened inside, by the user who has only read access.
  const int failures = WithReadOnlyStore(StoreFolder(), StorePath(), [] {
    int failed = 0;
    HKEY readOnly = nullptr;
    failed += RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &readOnly) != ERROR_SUCCESS;
    failed += Query(readOnly, "Rotate Time").bytes != DwordBytes(5);
    HKEY absent = nullptr;
    failed += RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Absent", 0, KEY_READ, &absent) !=
              ERROR_FILE_NOT_FOUND;
    // A change cannot be made, and says why.
    failed += SetDword(readOnly, "Rotate Time", 6) == ERROR_SUCCESS;
    failed += winapi::LastRegistryWriteFailure() != std::strerror(EACCES);
    RegCloseKey(readOnly);
    return failed;
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(StoreText(), before);
}

TEST_F(RegistryTest, SettingAsideADamagedFileIsToldOnce) {
  HKEY key = OpenKey();
  winapi::TakeSetAsideRegistryFile();  // one an earlier test left untold
  WriteFile(StorePath(), "damaged");
  // The write meets the damaged file, sets it aside and still succeeds on a fresh store.
  ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
  const std::vector<std::string> damaged = DamagedCopies();
  ASSERT_EQ(damaged.size(), 1u);
  // The full path is handed out, and taking it clears it, so the second call has nothing left to
  // tell.
  EXPECT_EQ(winapi::TakeSetAsideRegistryFile(), StoreFolder() + "/" + damaged.front());
  EXPECT_EQ(winapi::TakeSetAsideRegistryFile(), "");
}

TEST_F(RegistryTest, LeftoversOfAWriteCutShortAreRemovedAndNothingElse) {
  HKEY key = OpenKey();
  ASSERT_EQ(SetDword(key, "Rotate Time", 5), ERROR_SUCCESS);
  // Leftovers are known by the store's own file name followed by ".tmp-", whether they hold text
  // or are empty. The notes file has ".tmp-" too but another name in front, so it must stay, and
  // so must the lock file.
  WriteFile(StorePath() + ".tmp-a1B2c3", "half a fi");
  WriteFile(StorePath() + ".tmp-Zz9yY8", "");
  WriteFile(StoreFolder() + "/notes.tmp-1", "mine");
  const std::vector<std::string> expected = {"notes.tmp-1", "registry.txt", "registry.txt.lock"};

  winapi::registry_store::RemoveLeftoverTemporaryFiles(StorePath());

  EXPECT_EQ(FolderEntries(StoreFolder()), expected);
  EXPECT_EQ(Query(key, "Rotate Time").bytes, DwordBytes(5));
}

// Replaces the system calls that the store's writer uses for as long as the object lives.
// SetWriterCalls returns the former set, which the destructor installs again; copying is forbidden
// because a copy would restore that set a second time.
class WriterCallsOverride {
 public:
  explicit WriterCallsOverride(winapi::registry_store::WriterCalls calls)
      : m_saved(winapi::registry_store::SetWriterCalls(std::move(calls))) {}
  ~WriterCallsOverride() { winapi::registry_store::SetWriterCalls(std::move(m_saved)); }
  WriterCallsOverride(const WriterCallsOverride&) = delete;
  WriterCallsOverride& operator=(const WriterCallsOverride&) = delete;

 private:
  winapi::registry_store::WriterCalls m_saved;
};

TEST_F(RegistryTest, FailedSaveLeavesTheOldFileWholeAndNoLeftovers) {
  using winapi::registry_store::WriterCalls;
  // Behaves like a failing system call: errno holds the cause and the result is -1.
  auto failWith = [](int error) {
    errno = error;
    return -1;
  };
  WriterCalls writeStopsHalfway = winapi::registry_store::DefaultWriterCalls();
  // The first call really writes half of the data and returns that short count, so the writer must
  // come back for the rest and then gets ENOSPC. Of 6000 bytes, 3000 reach the file. The counter
  // lives in the lambda, so a copy made before the first call starts at zero.
  writeStopsHalfway.write = [&, calls = 0](int fd, const void* data, size_t size) mutable {
    return ++calls == 1 ? ::write(fd, data, size / 2) : failWith(ENOSPC);
  };
  WriterCalls flushFails = winapi::registry_store::DefaultWriterCalls();
  flushFails.fsync = [&](int) { return failWith(EIO); };
  WriterCalls renameFails = winapi::registry_store::DefaultWriterCalls();
  renameFails.rename = [&](const char*, const char*) { return failWith(EIO); };
  const struct {
    const char* what;
    WriterCalls calls;
    std::string reason;
  } cases[] = {
      {"write stops half-way", writeStopsHalfway, std::strerror(ENOSPC)},
      {"flush fails", flushFails, std::strerror(EIO)},
      {"rename fails", renameFails, std::strerror(EIO)},
  };

  HKEY key = OpenKey();
  // A long text makes the file large enough that a write of half of it is a clear cut.
  ASSERT_EQ(SetText(key, "Image Directory", std::string(5000, 'd')), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Rotate Time", 7), ERROR_SUCCESS);
  const std::string before = StoreText();
  // Taken after successful saves, so files that normally stay in the folder are listed and only a
  // leftover would make a difference.
  const std::vector<std::string> entries = FolderEntries(StoreFolder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The block ends the override before the checks below, which then run with the normal calls.
      WriterCallsOverride failing(c.calls);
      EXPECT_NE(SetDword(key, "Rotate Time", 8), ERROR_SUCCESS);
      EXPECT_EQ(winapi::LastRegistryWriteFailure(), c.reason);
    }
    // The old text, the same folder entries and the old value 7 together show that the failed save
    // of 8 left no trace.
    EXPECT_EQ(StoreText(), before);
    EXPECT_EQ(FolderEntries(StoreFolder()), entries);
    EXPECT_EQ(Query(key, "Rotate Time").bytes, DwordBytes(7));
  }
}

enum class Writers { kProcesses, kThreads };

TEST_F(RegistryTest, TwoWritersAtOnceLoseNothing) {
  constexpr int kValuesEach = 60;
  // Opens a handle of its own and returns 0 or 1, which serves as a thread's result and as an exit
  // status. The writer's number is part of each name, from w0-0 to w1-59, so the two never write
  // the same value.
  auto saveMany = [](int writer) {
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return 1;
    int failures = 0;
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
      failures += SetDword(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return failures == 0 ? 0 : 1;
  };

  for (Writers how : {Writers::kProcesses, Writers::kThreads}) {
    SCOPED_TRACE(how == Writers::kProcesses ? "processes" : "threads");
    // Without a fresh store, values left by the processes would hide losses in the round with
    // threads.
    fs::remove_all(StoreFolder());
    HKEY key = OpenKey();
    if (how == Writers::kProcesses) {
      std::vector<pid_t> children;
      for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = fork();
        // The child leaves at once with _exit, so it neither goes on with the loop nor destroys
        // the fixture it shares a copy of.
        if (child == 0) _exit(saveMany(writer));
        children.push_back(child);
      }
      for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
    } else {
      // Each thread writes only its own element, and both are read after the joins, so they need
      // no lock.
      int results[2] = {-1, -1};
      std::thread first([&] { results[0] = saveMany(0); });
      std::thread second([&] { results[1] = saveMany(1); });
      first.join();
      second.join();
      EXPECT_EQ(results[0], 0);
      EXPECT_EQ(results[1], 0);
    }
    // Every save replaces the whole file, so a writer that started from an outdated copy would
    // drop values of the other. All 120 values must be there.
    for (int writer = 0; writer < 2; ++writer) {
      for (int i = 0; i < kValuesEach; ++i) {
        const std::string name = "w" + std::to_string(writer) + "-" + std::to_string(i);
        EXPECT_EQ(Query(key, name.c_str()).bytes, DwordBytes(static_cast<DWORD>(i))) << name;
      }
    }
  }
}

}  // namespace
