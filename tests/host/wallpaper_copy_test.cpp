// The two names each change is handed to the desktop under.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST(WallpaperCopy, AlternatesAndLeavesNoTemporaryFiles) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  const char* const expected[] = {"zidovarer-a.bmp", "zidovarer-b.bmp", "zidovarer-a.bmp"};
  int round = 0;
  for (const char* name : expected) {
    std::ofstream(bitmap, std::ios::binary) << "picture " << ++round;
    const auto copy = MakeWallpaperCopy(bitmap);
    ASSERT_EQ(copy, dir / name);
    EXPECT_EQ(Contents(*copy), Contents(bitmap));
    MarkWallpaperCopyShown(bitmap, *copy);
  }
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
