// The names each change is handed to the desktop under.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/fresh_name_hand_over.h"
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

std::uint64_t MicrosecondsFromNow(std::chrono::hours later) {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch() + later).count());
}

// Neither linked nor copied, and nothing left behind.
void ExpectNothingFromUnreadableBitmaps(const wallpaper_test::TempDir& dir) {
  EXPECT_EQ(MakeWallpaperCopy(dir / "missing.bmp"), std::nullopt);
  std::filesystem::create_directory(dir / "zidovarer.bmp");
  EXPECT_EQ(MakeWallpaperCopy(dir / "zidovarer.bmp"), std::nullopt);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"zidovarer.bmp"}));
}

// Stamped names in stamp order after the two names of earlier versions (by
// their files' times); anything else beside the bitmap is not a desktop name.
// The clean-up takes the names not kept and half-written copies, nothing else.
TEST(WallpaperCopyNames, FoundBesideTheBitmapOldestFirst) {
  wallpaper_test::TempDir dir;
  Touch(dir / "zidovarer.bmp");
  Touch(dir / "zidovarer-a.bmp", 2000000000);
  Touch(dir / "zidovarer-b.bmp", 1000000000);
  Touch(dir / "zidovarer-1765761072123456.bmp");
  Touch(dir / "zidovarer-99.bmp");
  for (const char* halfWritten : {"zidovarer-5.bmp.part", "zidovarer-5.bmp.Ab3xZ9"}) {
    Touch(dir / halfWritten);
  }
  const std::set<std::string> others = {
      "zidovarer-c.bmp", "zidovarer-12a.bmp", "zidovarer-.bmp", "zidovarer-5.bmp.link-12",
      "zidovarer-7.png", "other-8.bmp", "zidovarer-99999999999999999999.bmp", "zidovarer-+5.bmp",
      "zidovarer-c.bmp.part", "zidovarer.bmp.part", "zidovarer.on-show"};
  for (const std::string& other : others) Touch(dir / other);
  const std::vector<std::string> expected = {
      dir / "zidovarer-b.bmp", dir / "zidovarer-a.bmp", dir / "zidovarer-99.bmp",
      dir / "zidovarer-1765761072123456.bmp"};
  EXPECT_EQ(WallpaperCopyNamesInFolder(dir / "zidovarer.bmp"), expected);

  RemoveWallpaperCopiesExcept(dir / "zidovarer.bmp",
                              {dir / "zidovarer-99.bmp", dir / "zidovarer-a.bmp"});
  std::set<std::string> left = others;
  left.insert({"zidovarer.bmp", "zidovarer-99.bmp", "zidovarer-a.bmp"});
  EXPECT_EQ(FilesIn(dir.path()), left);
}

// A change as the desktop setter makes it, 50 times over: a name never handed
// out before each time, holding that change's picture, and never more in the
// folder than the new name and the one shown before it, beside the bitmap
// and the record of the name on show.
TEST(WallpaperCopy, EachChangeGetsAFreshNameAndTheFolderStaysSmall) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  std::set<std::string> handedOut;
  for (int change = 1; change <= 50; ++change) {
    ReplaceBitmap(bitmap, "picture " + std::to_string(change));
    std::string copy;
    ASSERT_TRUE(HandOverUnderFreshName(bitmap, ":0", [&copy](const std::string& name) {
      copy = name;
      return true;
    })) << change;
    EXPECT_TRUE(handedOut.insert(copy).second) << copy << " handed out twice";
    EXPECT_EQ(Contents(copy), "picture " + std::to_string(change));
    const std::vector<std::string> names = WallpaperCopyNamesInFolder(bitmap);
    ASSERT_EQ(names.size(), change == 1 ? 1u : 2u);
    EXPECT_EQ(names.back(), copy);
    EXPECT_EQ(FilesIn(dir.path()).size(), names.size() + 2);
  }
}

// A clock set back, or a name made by hand, brings no name back.
TEST(WallpaperCopy, StampsOnlyGoUp) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  Touch(bitmap);
  const std::string anHourAhead = std::to_string(MicrosecondsFromNow(std::chrono::hours(1)));
  Touch(dir / ("zidovarer-" + anHourAhead + ".bmp"));
  const auto first = MakeWallpaperCopy(bitmap);
  const auto second = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(first && second);
  const std::vector<std::string> expected = {dir / ("zidovarer-" + anHourAhead + ".bmp"), *first,
                                             *second};
  EXPECT_EQ(WallpaperCopyNamesInFolder(bitmap), expected);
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

// An earlier version's folder: which name is on show is not recorded (the
// newest may be one a killed run left), so the first change taken removes
// nothing; from the next one on only the names on show and before it stay.
TEST(WallpaperCopy, AnEarlierVersionsFolderIsTidiedOnceTheNameOnShowIsKnown) {
  wallpaper_test::TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  Touch(bitmap);
  const std::set<std::string> earlier = {"zidovarer-a.bmp", "zidovarer-b.bmp", "zidovarer-100.bmp",
                                         "zidovarer-200.bmp", "zidovarer-200.bmp.Ab3xZ9"};
  for (const std::string& name : earlier) Touch(dir / name);
  const auto taken = [](const std::string&) { return true; };

  ASSERT_TRUE(HandOverUnderFreshName(bitmap, ":0", taken));
  for (const std::string& name : earlier) EXPECT_TRUE(FilesIn(dir.path()).contains(name)) << name;
  const std::vector<std::string> firstNames = WallpaperCopyNamesInFolder(bitmap);
  ASSERT_TRUE(HandOverUnderFreshName(bitmap, ":0", taken));
  const std::vector<std::string> names = WallpaperCopyNamesInFolder(bitmap);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.front(), firstNames.back());
  EXPECT_EQ(FilesIn(dir.path()).size(), 4u);
}

// Hard links refused, as on FAT and some network shares.
int NoLinksHere(const char* /*from*/, const char* /*to*/) {
  errno = EPERM;
  return -1;
}

class WithoutHardLinks : public testing::Test {
 protected:
  WithoutHardLinks() : m_before(SetHardLinkCall(NoLinksHere)) {}
  ~WithoutHardLinks() override { SetHardLinkCall(m_before); }

  wallpaper_test::TempDir m_dir;

 private:
  HardLinkCall m_before;
};

// A whole copy of its own, which keeps its picture when the next bitmap comes;
// the half-written name it went through is gone, and one a killed run left
// under the next stamp only moves the stamp on.
TEST_F(WithoutHardLinks, EachNameIsAWholeCopy) {
  const std::string bitmap = m_dir / "zidovarer.bmp";
  std::ofstream(bitmap, std::ios::binary) << "first picture";
  const auto copy = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(copy);
  EXPECT_NE(Inode(*copy), Inode(bitmap));
  EXPECT_EQ(Contents(*copy), "first picture");
  EXPECT_EQ(FilesIn(m_dir.path()).size(), 2u);

  // Set the next stamp: a name an hour ahead, as from a clock set back since.
  ReplaceBitmap(bitmap, "second picture");
  const std::uint64_t ahead = MicrosecondsFromNow(std::chrono::hours(1));
  Touch(m_dir / ("zidovarer-" + std::to_string(ahead) + ".bmp"));
  Touch(m_dir / ("zidovarer-" + std::to_string(ahead + 1) + ".bmp.part"));
  const auto second = MakeWallpaperCopy(bitmap);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, m_dir / ("zidovarer-" + std::to_string(ahead + 2) + ".bmp"));
  EXPECT_EQ(Contents(*second), "second picture");
  EXPECT_EQ(Contents(*copy), "first picture");
  EXPECT_EQ(FilesIn(m_dir.path()).size(), 5u);
}

TEST_F(WithoutHardLinks, NothingWhenTheBitmapCannotBeRead) { ExpectNothingFromUnreadableBitmaps(m_dir); }

TEST(WallpaperCopy, NothingWhenTheBitmapCannotBeRead) {
  wallpaper_test::TempDir dir;
  ExpectNothingFromUnreadableBitmaps(dir);
}

}  // namespace
}  // namespace host::qt
