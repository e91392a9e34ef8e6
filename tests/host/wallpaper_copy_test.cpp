// The names each change is handed to the desktop under.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The converter's way: the whole new bitmap renamed over the old one.
void ReplaceBitmap(const std::string& bitmap, const std::string& content) {
  const std::string next = bitmap + ".next";
  std::ofstream(next, std::ios::binary) << content;
  std::filesystem::rename(next, bitmap);
}

void Touch(const std::string& path, time_t modified = 0) {
  std::ofstream(path) << "x";
  if (modified == 0) return;
  const std::filesystem::file_time_type when =
      std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(modified));
  std::filesystem::last_write_time(path, when);
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Stamped names in stamp order after the two names of earlier versions (by
// their files' times); anything else beside the bitmap is not a desktop name.
TEST(WallpaperCopyNames, FoundBesideTheBitmapOldestFirst) {
  wallpaper_test::TempDir dir;
  Touch(dir / "zidovarer.bmp");
  Touch(dir / "zidovarer-a.bmp", 2000000000);
  Touch(dir / "zidovarer-b.bmp", 1000000000);
  Touch(dir / "zidovarer-1765761072123456.bmp");
  Touch(dir / "zidovarer-99.bmp");
  for (const char* other : {"zidovarer-c.bmp", "zidovarer-12a.bmp", "zidovarer-.bmp",
                            "zidovarer-5.bmp.link-12", "zidovarer-7.png", "other-8.bmp",
                            "zidovarer-99999999999999999999.bmp", "zidovarer-+5.bmp"}) {
    Touch(dir / other);
  }
  const std::vector<std::string> expected = {
      dir / "zidovarer-b.bmp", dir / "zidovarer-a.bmp", dir / "zidovarer-99.bmp",
      dir / "zidovarer-1765761072123456.bmp"};
  EXPECT_EQ(WallpaperCopyNamesInFolder(dir / "zidovarer.bmp"), expected);

  RemoveAllButNewestWallpaperCopy(dir / "zidovarer.bmp");
  EXPECT_EQ(WallpaperCopyNamesInFolder(dir / "zidovarer.bmp"),
            std::vector<std::string>{dir / "zidovarer-1765761072123456.bmp"});
  EXPECT_TRUE(FilesIn(dir.path()).contains("other-8.bmp"));
  EXPECT_TRUE(FilesIn(dir.path()).contains("zidovarer-c.bmp"));
}

// A change as the desktop setter makes it, 50 times over: a name never handed
// out before each time, holding that change's picture, and never more in the
// folder than the new name and the one shown before it.
TEST(WallpaperCopy, EachChangeGetsAFreshNameAndTheFolderStaysSmall) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  std::set<std::string> handedOut;
  for (int change = 1; change <= 50; ++change) {
    ReplaceBitmap(bitmap, "picture " + std::to_string(change));
    RemoveAllButNewestWallpaperCopy(bitmap);
    const auto copy = MakeWallpaperCopy(bitmap);
    ASSERT_TRUE(copy) << change;
    EXPECT_TRUE(handedOut.insert(*copy).second) << *copy << " handed out twice";
    EXPECT_EQ(Contents(*copy), "picture " + std::to_string(change));
    const std::vector<std::string> names = WallpaperCopyNamesInFolder(bitmap);
    ASSERT_EQ(names.size(), change == 1 ? 1u : 2u);
    EXPECT_EQ(names.back(), *copy);
    EXPECT_EQ(FilesIn(dir.path()).size(), names.size() + 1);
  }
}

// A clock set back, or a name made by hand, brings no name back.
TEST(WallpaperCopy, StampsOnlyGoUp) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  Touch(bitmap);
  Touch(dir / "zidovarer-90000000000000000.bmp");
  EXPECT_EQ(MakeWallpaperCopy(bitmap), dir / "zidovarer-90000000000000001.bmp");
  EXPECT_EQ(MakeWallpaperCopy(bitmap), dir / "zidovarer-90000000000000002.bmp");
}

// The new name costs no second bitmap, and keeps its picture when the
// converter renames the next bitmap into place.
TEST(WallpaperCopy, LinksTheBitmapAndKeepsThePictureOnShow) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  std::ofstream(bitmap, std::ios::binary) << "first picture";

  const auto copy = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(copy);
  EXPECT_NE(Inode(bitmap), 0u);
  EXPECT_EQ(Inode(*copy), Inode(bitmap));

  ReplaceBitmap(bitmap, "second picture");
  EXPECT_EQ(Contents(*copy), "first picture");
  const auto second = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(second);
  EXPECT_EQ(Inode(*second), Inode(bitmap));
  EXPECT_EQ(Contents(*copy), "first picture");
}

// A killed run leaves at most the name on show and the one it was handing
// over; an earlier version leaves its two names. The next change starts from
// the newest alone, and a refused change leaves the picture on show its name.
TEST(WallpaperCopy, LeftoversGoAndARefusedNameGoesWithoutThePictureOnShow) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  Touch(bitmap);
  Touch(dir / "zidovarer-a.bmp");
  Touch(dir / "zidovarer-b.bmp");
  Touch(dir / "zidovarer-100.bmp");
  Touch(dir / "zidovarer-200.bmp");

  RemoveAllButNewestWallpaperCopy(bitmap);
  const auto refused = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(refused);
  RemoveWallpaperCopy(*refused);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"zidovarer.bmp", "zidovarer-200.bmp"}));
}

TEST(WallpaperCopy, NothingWhenTheBitmapCannotBeRead) {
  wallpaper_test::TempDir dir;
  EXPECT_EQ(MakeWallpaperCopy(dir / "missing.bmp"), std::nullopt);
  std::filesystem::create_directory(dir / "zidovarer.bmp");  // neither linked nor copied
  EXPECT_EQ(MakeWallpaperCopy(dir / "zidovarer.bmp"), std::nullopt);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"zidovarer.bmp"}));
}

}  // namespace
}  // namespace host::qt
