// The folders for temporary files that each running copy claims below a
// shared root, with real folders, files and locks.
#include "platform/winapi/temporary_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/support/temp_tree.h"

namespace {

using testing_support::TempTree;
using winapi::TemporaryFolder;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The names a listing shows (no dot files).
std::set<std::string> ShownNamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') names.insert(name);
  }
  return names;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

class TemporaryFolderTest : public ::testing::Test {
 protected:
  std::string Root() const { return m_tree.Path("cache/brelo/tmp"); }

  TempTree m_tree;
};

TEST_F(TemporaryFolderTest, ClaimedFolderIsPrivateAndGoesWithEverythingInIt) {
  std::string path;
  {
    const auto folder = TemporaryFolder::Claim(Root());
    ASSERT_NE(folder, nullptr);
    path = folder->Path();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), Root());
    EXPECT_EQ(ModeOf(Root()), 0700u);
    EXPECT_EQ(ModeOf(path), 0700u);
    m_tree.AddFile(path.substr(m_tree.Root().size() + 1) + "/magick-pixels", "cache");
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ShownNamesIn(Root()), std::set<std::string>{});
}

TEST_F(TemporaryFolderTest, EmptyingRemovesTheFilesAndKeepsTheClaim) {
  const auto folder = TemporaryFolder::Claim(Root());
  ASSERT_NE(folder, nullptr);
  const std::string relative = folder->Path().substr(m_tree.Root().size() + 1);
  const std::string first = m_tree.AddFile(relative + "/magick-1", std::string(4096, 'p'));
  const std::string second = m_tree.AddFile(relative + "/magick-2", "p");

  folder->Empty();

  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(second));
  ASSERT_TRUE(Exists(folder->Path()));
  const auto next = TemporaryFolder::Claim(Root());  // another copy starting
  EXPECT_TRUE(Exists(folder->Path()));
}

// What copies that ended without cleaning up left is removed by the next
// start; what a running copy holds stays, and a link is never followed.
TEST_F(TemporaryFolderTest, StartRemovesWhatNoRunningCopyHolds) {
  const auto running = TemporaryFolder::Claim(Root());
  ASSERT_NE(running, nullptr);
  const std::string runningFile = running->Path() + "/magick-running";
  m_tree.AddFile(runningFile.substr(m_tree.Root().size() + 1), "in use");
  const std::string outside = m_tree.AddFile("outside/keep.txt", "not Brelo's");

  const std::string leftovers[] = {
      // killed: its folder, its lock that no one holds, its pixel cache
      m_tree.AddFile("cache/brelo/tmp/Killed/.lock", ""),
      m_tree.AddFile("cache/brelo/tmp/Killed/magick-Abc", std::string(1 << 20, 'c')),
      // killed before it took its lock
      m_tree.AddFile("cache/brelo/tmp/NoLock/magick-Def", "c"),
      // a file in the root itself
      m_tree.AddFile("cache/brelo/tmp/magick-Ghi", "c"),
  };
  std::filesystem::create_directory_symlink(m_tree.Path("outside"), Root() + "/link");

  const auto started = TemporaryFolder::Claim(Root());
  ASSERT_NE(started, nullptr);

  for (const std::string& leftover : leftovers) {
    EXPECT_FALSE(Exists(leftover)) << leftover;
  }
  EXPECT_FALSE(Exists(Root() + "/Killed"));
  EXPECT_FALSE(Exists(Root() + "/NoLock"));
  EXPECT_FALSE(Exists(Root() + "/link"));
  EXPECT_TRUE(Exists(outside));
  EXPECT_TRUE(Exists(runningFile));
  EXPECT_TRUE(Exists(started->Path()));
}

TEST_F(TemporaryFolderTest, RootThatCannotBeMadeGivesNoFolder) {
  m_tree.AddFile("cache/brelo", "a file where the folder should be");
  EXPECT_EQ(TemporaryFolder::Claim(Root()), nullptr);
}

// As the process ends, the worker may be making a file at that moment: the
// folder still goes, and nothing can be made there afterwards.
TEST_F(TemporaryFolderTest, FolderGoesWhileAThreadKeepsMakingFiles) {
  auto folder = TemporaryFolder::Claim(Root());
  ASSERT_NE(folder, nullptr);
  const std::string path = folder->Path();
  std::atomic<int> made{0};
  std::atomic<bool> stopped{false};
  std::thread writer([&path, &made, &stopped] {
    for (int n = 0;; ++n) {
      const std::string name = path + "/magick-" + std::to_string(n);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) break;
      close(fd);
      ++made;
    }
    stopped = true;
  });
  while (made < 100 && !stopped) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(stopped) << "no file could be made in the folder";

  folder.reset();
  writer.join();

  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(ShownNamesIn(Root()), std::set<std::string>{});
}

}  // namespace
