// The two names each change is handed to the desktop under.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <string>

#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

TEST(WallpaperCopyNames, SitBesideTheBitmap) {
  struct Case {
    std::string bitmap;
    std::array<std::string, 2> names;
  } const cases[] = {
      {"/d/zidovarer.bmp", {"/d/zidovarer-a.bmp", "/d/zidovarer-b.bmp"}},
      {"/d.x/picture", {"/d.x/picture-a", "/d.x/picture-b"}},
      {"/d/.hidden", {"/d/.hidden-a", "/d/.hidden-b"}},
      {"plain.bmp", {"plain-a.bmp", "plain-b.bmp"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WallpaperCopyNames(c.bitmap), c.names) << c.bitmap;
}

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

TEST(WallpaperCopy, AlternatesAndLeavesNoTemporaryFiles) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  const char* const expected[] = {"zidovarer-a.bmp", "zidovarer-b.bmp", "zidovarer-a.bmp"};
  int round = 0;
  for (const char* name : expected) {
    ReplaceBitmap(bitmap, "picture " + std::to_string(++round));
    const auto copy = MakeWallpaperCopy(bitmap);
    ASSERT_EQ(copy, dir / name);
    EXPECT_EQ(Contents(*copy), Contents(bitmap));
    MarkWallpaperCopyShown(bitmap, *copy);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3);
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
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

  // The next change goes to the other name, linked to the new bitmap; no
  // temporary link names are left.
  MarkWallpaperCopyShown(bitmap, *copy);
  const auto second = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(second);
  EXPECT_NE(second, copy);
  EXPECT_EQ(Inode(*second), Inode(bitmap));
  EXPECT_EQ(Contents(*copy), "first picture");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3);
}

TEST(WallpaperCopy, NothingWhenTheBitmapOrFolderFails) {
  wallpaper_test::TempDir dir;
  EXPECT_EQ(MakeWallpaperCopy(dir / "missing.bmp"), std::nullopt);
  std::filesystem::create_directory(dir / "zidovarer-a.bmp");  // a name that cannot be replaced
  std::filesystem::create_directory(dir / "zidovarer-b.bmp");
  std::ofstream(dir / "zidovarer.bmp") << "picture";
  EXPECT_EQ(MakeWallpaperCopy(dir / "zidovarer.bmp"), std::nullopt);
}

}  // namespace
}  // namespace host::qt
