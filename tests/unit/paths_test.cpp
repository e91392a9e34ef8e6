/*
 * Checks how platform paths such as c:/windows/x.bmp map to host files, and how the config, data
 * and cache folders follow from the XDG variables, HOME and the installed program identity. Tests
 * that depend on the environment first point the variables into the fixture's temporary folder
 * through ScopedEnv, then compare the returned strings with full paths below m_root. Some also
 * look at the disk, because mapping a path creates folders as a side effect.
 */
#include "platform/winapi/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/host/program_identity.h"
#include "tests/support/scoped_env.h"

namespace {

using brelo_test::ScopedEnv;

class PathsTest : public ::testing::Test {
 protected:
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits but keeps setuid, setgid and sticky, so a comparison with
    // 0700 also fails if one of those is set.
    return info.st_mode & 07777;
  }

  brelo_test::TempDir m_dir;
  // Built from m_dir, so it must stay declared after it: members are initialised in order of
  // declaration.
  const std::string m_root = m_dir.path();
};

TEST_F(PathsTest, DrivePathsMapIntoTheDataFolderOthersPassThrough) {
  ScopedEnv data("XDG_DATA_HOME", m_root + "/data");
  const std::string drive = m_root + "/data/brelo/drive_c";
  // A c: in either letter case followed by a slash or backslash is mapped, and the rest keeps its
  // case. In c:/a/./b/../c.bmp the "." drops out and ".." cancels b, which leaves /a/c.bmp.
  const struct {
    std::string platformPath;
    std::string hostPath;
  } cases[] = {
      {"c:/windows/zidovarer.bmp", drive + "/windows/zidovarer.bmp"},
      {"C:\\Windows\\Web\\x.bmp", drive + "/Windows/Web/x.bmp"},
      {"c:/a/./b/../c.bmp", drive + "/a/c.bmp"},
      {"c:/../../etc/passwd", drive + "/etc/passwd"},  // ".." stops at the drive's root
      {"/home/user/Pictures/a.jpg", "/home/user/Pictures/a.jpg"},
      {"pictures/a.jpg", "pictures/a.jpg"},
      {"d:/x.bmp", "d:/x.bmp"},
      {"c:x.bmp", "c:x.bmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(winapi::HostPathFor(c.platformPath), c.hostPath) << c.platformPath;
  }
}

TEST_F(PathsTest, MappingCreatesThePrivateFolderOfTheFile) {
  ScopedEnv data("XDG_DATA_HOME", m_root + "/data");
  const std::string bitmap = winapi::HostPathFor("c:/windows/zidovarer.bmp");
  // An ofstream creates no folders, so this file can exist only if HostPathFor has already made
  // drive_c/windows.
  std::ofstream(bitmap) << "BM";
  EXPECT_TRUE(std::filesystem::exists(bitmap));
  EXPECT_EQ(ModeOf(m_root + "/data/brelo"), 0700u);
  EXPECT_EQ(ModeOf(m_root + "/data/brelo/drive_c/windows"), 0700u);
}

TEST_F(PathsTest, XdgVariablesWithTheirDefaults) {
  ScopedEnv home("HOME", m_root + "/home");
  // Unset, empty and relative values all lead to the defaults below HOME; only an absolute path is
  // taken over.
  const struct {
    std::optional<std::string> value;
    std::string configDir;
    std::string dataDir;
    std::string cacheDir;
  } cases[] = {
      {m_root + "/xdg", m_root + "/xdg/brelo", m_root + "/xdg/brelo", m_root + "/xdg/brelo"},
      {std::nullopt, m_root + "/home/.config/brelo", m_root + "/home/.local/share/brelo",
       m_root + "/home/.cache/brelo"},
      {"", m_root + "/home/.config/brelo", m_root + "/home/.local/share/brelo",
       m_root + "/home/.cache/brelo"},
      {"relative/xdg", m_root + "/home/.config/brelo", m_root + "/home/.local/share/brelo",
       m_root + "/home/.cache/brelo"},
  };
  for (const auto& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.value);
    ScopedEnv data("XDG_DATA_HOME", c.value);
    ScopedEnv cache("XDG_CACHE_HOME", c.value);
    EXPECT_EQ(winapi::UserConfigDir(), c.configDir) << c.value.value_or("(unset)");
    EXPECT_EQ(winapi::UserDataDir(), c.dataDir) << c.value.value_or("(unset)");
    EXPECT_EQ(winapi::UserCacheDir(), c.cacheDir) << c.value.value_or("(unset)");
  }
}

// The platform serves whichever program hands it its identity.
TEST_F(PathsTest, FoldersAreNamedByTheInstalledIdentity) {
  ScopedEnv config("XDG_CONFIG_HOME", m_root + "/xdg");
  ScopedEnv data("XDG_DATA_HOME", m_root + "/xdg-data");
  ScopedEnv cache("XDG_CACHE_HOME", m_root + "/xdg-cache");
  const host::ProgramIdentity before = host::Identity();
  host::InstallIdentity({"Other", "org.example.Other", "other", "SOFTWARE\\Example\\Other"});
  const std::string configDir = winapi::UserConfigDir();
  const std::string cacheDir = winapi::UserCacheDir();
  const std::string drivePath = winapi::HostPathFor("c:/windows/x.bmp");
  // The identity is shared by the whole process, so it is put back before the results are judged;
  // the last two checks show that the old names return.
  host::InstallIdentity(before);
  EXPECT_EQ(configDir, m_root + "/xdg/other");
  EXPECT_EQ(cacheDir, m_root + "/xdg-cache/other");
  EXPECT_EQ(drivePath, m_root + "/xdg-data/other/drive_c/windows/x.bmp");
  EXPECT_EQ(winapi::UserConfigDir(), m_root + "/xdg/brelo");
  EXPECT_EQ(winapi::UserCacheDir(), m_root + "/xdg-cache/brelo");
}

TEST_F(PathsTest, ParentBelowAFileCannotBeCreated) {
  std::ofstream(m_root + "/file") << "x";
  EXPECT_FALSE(winapi::EnsureParentDirectory(m_root + "/file/sub/x.txt"));
  // The last part of the path counts as the file's name: a and a/b are made as folders.
  EXPECT_TRUE(winapi::EnsureParentDirectory(m_root + "/a/b/x.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(m_root + "/a/b"));
}

}  // namespace
