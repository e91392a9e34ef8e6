// Conversion of pictures into the wallpaper bitmap, with real files and the
// real image library.
#include "rotation/bitmap_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <Magick++.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rotation/image_library.h"
#include "rotation/wallpaper_bitmap.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::MakeJpegBytes;
using testing_support::MakePngBytes;
using testing_support::ScopedEnvironment;
using testing_support::TempTree;

struct BitmapFacts {
  std::string format;
  std::size_t columns;
  std::size_t rows;
  double xPixelsPerInch;
  double yPixelsPerInch;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// From the file's bytes, so that the path means nothing to the library.
BitmapFacts ReadBack(const std::string& path) {
  const std::string bytes = ReadAll(path);
  Magick::Image image;
  image.read(Magick::Blob(bytes.data(), bytes.size()));
  const double toInch =
      image.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
  return {image.magick(), image.columns(), image.rows(), image.xResolution() * toInch,
          image.yResolution() * toInch};
}

std::vector<std::string> FolderContent(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class BitmapConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeImageLibrary("brelo_tests"); }

  std::string Bitmap() const { return m_tree.Path("out/windows/zidovarer.bmp"); }

  TempTree m_tree;
};

TEST_F(BitmapConversionTest, WritesABmpOfTheSameSizeAt72PixelsPerInch) {
  std::string picture = m_tree.AddFile("in/a.jpg", MakeJpegBytes(40, 30));

  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));

  BitmapFacts facts = ReadBack(Bitmap());
  EXPECT_EQ(facts.format, "BMP");
  EXPECT_EQ(facts.columns, 40u);
  EXPECT_EQ(facts.rows, 30u);
  EXPECT_NEAR(facts.xPixelsPerInch, 72.0, 0.1);
  EXPECT_NEAR(facts.yPixelsPerInch, 72.0, 0.1);
  EXPECT_EQ(FolderContent(m_tree.Path("out/windows")), std::vector<std::string>{"zidovarer.bmp"});
}

TEST_F(BitmapConversionTest, WallpaperBitmapGoesToTheUsersDataFolder) {
  ScopedEnvironment data("XDG_DATA_HOME", m_tree.Path("data"));
  std::string picture = m_tree.AddFile("in/a.jpg", MakeJpegBytes(8, 8));

  ASSERT_TRUE(ConvertToWallpaperBitmap(picture));

  EXPECT_EQ(ReadBack(m_tree.Path("data/brelo/drive_c/windows/zidovarer.bmp")).columns, 8u);
}

// Each name would mean a coder, a frame, a crop or a command to the library if
// handed over as a name; here each is only a file holding a picture.
TEST_F(BitmapConversionTest, NamesNeverChooseACoderFrameOrCrop) {
  m_tree.AddFile("in/b.jpg", MakeJpegBytes(5, 5));  // what "b.jpg[1x1]" would crop
  for (const char* name : {"b.jpg[1x1]", "b.jpg[0]", "caption:x.jpg", "msl:x.jpg", "x:.jpg",
                           "a|b.jpg", "@list.jpg", "it's.jpg", "with space.jpg",
                           "Ærø ünïcödé.jpg", "gradient:red.jpg"}) {
    std::string picture = m_tree.AddFile(std::string("in/") + name, MakeJpegBytes(23, 17));
    ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap())) << name;
    BitmapFacts facts = ReadBack(Bitmap());
    EXPECT_EQ(facts.columns, 23u) << name;
    EXPECT_EQ(facts.rows, 17u) << name;
  }
}

TEST_F(BitmapConversionTest, NamesOfMissingFilesAreNotInterpreted) {
  for (const char* name : {"caption:hello.jpg", "gradient:red-blue", "xc:red", "b.jpg[1x1]",
                           "logo:", "rose:"}) {
    EXPECT_FALSE(ConvertPictureToBitmap(m_tree.Path(name), Bitmap())) << name;
    EXPECT_FALSE(ConvertPictureToBitmap(name, Bitmap())) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(Bitmap()));
}

TEST_F(BitmapConversionTest, TruncatedJpegIsStillConverted) {
  std::string jpeg = MakeJpegBytes(64, 48, 95);
  std::string picture = m_tree.AddFile("in/cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));

  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));
  EXPECT_EQ(ReadBack(Bitmap()).columns, 64u);
}

TEST_F(BitmapConversionTest, BadPicturesFailAndLeaveTheOldBitmapAlone) {
  ASSERT_TRUE(ConvertPictureToBitmap(m_tree.AddFile("in/good.jpg", MakeJpegBytes(11, 7)),
                                     Bitmap()));
  const std::string jpeg = MakeJpegBytes(16, 16);
  struct Case {
    const char* what;
    std::string content;
  };
  for (const Case& c : {
           Case{"empty", ""},
           Case{"png bytes", MakePngBytes(9, 9)},
           Case{"svg text", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>"},
           Case{"text", "caption:hello"},
           Case{"header only", jpeg.substr(0, 20)},
           Case{"65500x65500 header", testing_support::WithClaimedSize(jpeg, 65500, 65500)},
           // Within every size limit, but 300 bytes cannot hold 128 MP.
           Case{"16000x8000 header on 300 bytes",
                testing_support::WithClaimedSize(jpeg, 16000, 8000).substr(0, 300)},
       }) {
    std::string picture = m_tree.AddFile("in/bad.jpg", c.content);
    EXPECT_FALSE(ConvertPictureToBitmap(picture, Bitmap())) << c.what;
    EXPECT_EQ(ReadBack(Bitmap()).columns, 11u) << c.what;
    EXPECT_EQ(FolderContent(m_tree.Path("out/windows")),
              std::vector<std::string>{"zidovarer.bmp"})
        << c.what;
  }
}

TEST_F(BitmapConversionTest, NonRegularFilesAreRefusedWithoutBlocking) {
  std::string fifo = m_tree.Path("in/pipe.jpg");
  std::filesystem::create_directories(m_tree.Path("in"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ConvertPictureToBitmap(fifo, Bitmap()));
  EXPECT_FALSE(ConvertPictureToBitmap(m_tree.Path("in"), Bitmap()));
  std::filesystem::create_symlink(m_tree.Path("nowhere.jpg"), m_tree.Path("in/dangling.jpg"));
  EXPECT_FALSE(ConvertPictureToBitmap(m_tree.Path("in/dangling.jpg"), Bitmap()));
}

TEST_F(BitmapConversionTest, LinkToAPictureIsFollowed) {
  std::string picture = m_tree.AddFile("in/real.jpg", MakeJpegBytes(6, 4));
  std::filesystem::create_symlink(picture, m_tree.Path("in/link.jpg"));
  ASSERT_TRUE(ConvertPictureToBitmap(m_tree.Path("in/link.jpg"), Bitmap()));
  EXPECT_EQ(ReadBack(Bitmap()).columns, 6u);
}

// The bitmap's own path may hold what the library would read as a scene
// number, a frame or a format, e.g. in a user's data folder.
TEST_F(BitmapConversionTest, BitmapPathIsWrittenAsItIs) {
  std::string picture = m_tree.AddFile("in/a.jpg", MakeJpegBytes(12, 10));
  for (const char* folder : {"out%d", "out[0]", "bmp:out", "out|x", "-"}) {
    const std::string bitmap = m_tree.Path(folder) + "/zidovarer.bmp";
    ASSERT_TRUE(ConvertPictureToBitmap(picture, bitmap)) << folder;
    EXPECT_EQ(ReadBack(bitmap).columns, 12u) << folder;
    EXPECT_EQ(FolderContent(m_tree.Path(folder)), std::vector<std::string>{"zidovarer.bmp"})
        << folder;
  }
}

TEST_F(BitmapConversionTest, UnwritableBitmapFolderFails) {
  std::string picture = m_tree.AddFile("in/a.jpg", MakeJpegBytes(8, 8));
  std::string blocker = m_tree.AddFile("blocker", "a file where a folder should be");

  EXPECT_FALSE(ConvertPictureToBitmap(picture, blocker + "/windows/zidovarer.bmp"));
  EXPECT_EQ(FolderContent(m_tree.Root()).size(), 2u);  // in, blocker: nothing else made
}

// Where a system policy forbids the encoder to open the file again by its
// descriptor's name, the bitmap is encoded in memory instead, byte for byte
// the same. (The policy stays for the rest of the process; conversions after
// it take the memory way, with the same results.) A grey picture, which the
// encoder writes itself with a table of colours.
TEST_F(BitmapConversionTest, PolicyAgainstDescriptorNamesGivesTheSameBitmap) {
  std::string picture = m_tree.AddFile("in/a.jpg", testing_support::MakeGreyJpegBytes(37, 23));
  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));
  const std::string direct = ReadAll(Bitmap());

  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetMagickSecurityPolicy(
      "<policymap><policy domain=\"path\" rights=\"none\" pattern=\"/proc/*\"/></policymap>",
      exception);
  MagickCore::DestroyExceptionInfo(exception);
  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));

  EXPECT_EQ(ReadAll(Bitmap()), direct);
  EXPECT_EQ(FolderContent(m_tree.Path("out/windows")), std::vector<std::string>{"zidovarer.bmp"});
}

}  // namespace
