// Conversion of pictures into the wallpaper bitmap, with real files and the
// real image library.
#include "rotation/pictures/bitmap_conversion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>

#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/winapi/paths.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/helper_threads.h"
#include "rotation/pictures/image_library.h"
#include "rotation/wallpaper_bitmap.h"
#include "tests/support/bitmap_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::MakeJpegBytes;
using testing_support::MakePngBytes;
using testing_support::ReadAll;
using testing_support::ScopedEnvironment;
using testing_support::TempTree;

struct BitmapFacts {
  std::string format;
  std::size_t columns;
  std::size_t rows;
  double xPixelsPerInch;
  double yPixelsPerInch;
};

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
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }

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

// Readers take a header's colour end points only for a calibrated colour
// space; the library's generations fill them differently for sRGB, so Brelo
// writes them as zeros, and the same picture gives the same file on either.
TEST_F(BitmapConversionTest, HeadersDeclareSrgbWithZeroEndPointsWhicheverWayTheyAreWritten) {
  struct Case {
    const char* what;
    std::string jpeg;
  };
  Magick::Image cmyk(Magick::Geometry(31, 19), Magick::Color("orange"));
  cmyk.colorSpace(Magick::CMYKColorspace);
  cmyk.magick("JPEG");
  Magick::Blob cmykBytes;
  cmyk.write(&cmykBytes);
  for (const Case& c : {
           Case{"colour photo, rows written by Brelo", MakeJpegBytes(37, 23)},
           Case{"grey, by the encoder", testing_support::MakeGreyJpegBytes(35, 21)},
           Case{"cmyk, by the encoder",
                std::string(static_cast<const char*>(cmykBytes.data()), cmykBytes.length())},
       }) {
    ASSERT_TRUE(ConvertPictureToBitmap(m_tree.AddFile("in/p.jpg", c.jpeg), Bitmap())) << c.what;
    const std::string header = ReadAll(Bitmap()).substr(0, 110);
    ASSERT_EQ(header.size(), 110u) << c.what;
    EXPECT_EQ(header.substr(70, 4), "BGRs") << c.what << ": the sRGB colour space";
    EXPECT_EQ(header.substr(74, 36), std::string(36, '\0')) << c.what << ": the end points";
  }
}

// The sides Brelo takes are its own, whatever the system's policy allows:
// Debian 13's allows twice Debian 12's, and a picture must pass or fail alike.
TEST_F(BitmapConversionTest, SideLimitsAreBrelosOwnWhateverThePolicyAllows) {
  // Pictures past the limit are the longest ones made with a header that
  // claims more: the library makes none beyond its limit.
  const std::string wide = MakeJpegBytes(16000, 24);
  const std::string tall = MakeJpegBytes(24, 16000);
  struct Case {
    const char* what;
    std::string bytes;
    bool converted;
  };
  for (const Case& c : {Case{"16000x24", wide, true}, Case{"24x16000", tall, true},
                        Case{"16001x24", testing_support::WithClaimedSize(wide, 16001, 24), false},
                        Case{"24x16001", testing_support::WithClaimedSize(tall, 24, 16001), false},
                        Case{"32000x24", testing_support::WithClaimedSize(wide, 32000, 24), false}}) {
    const std::string picture = m_tree.AddFile("in/long.jpg", c.bytes);
    EXPECT_EQ(ConvertPictureToBitmap(picture, Bitmap()), c.converted) << c.what;
  }
  EXPECT_LE(Magick::ResourceLimits::area(), 128'000'000u);
  EXPECT_LE(Magick::ResourceLimits::memory(), 256u << 20);
}

// A file that may not grow to the bitmap's size (a full quota, say): the try
// fails however the bitmap is written, and the old one stays whole, alone.
// The colour photo's rows, written while it decodes, stop at once, and the
// usual rows stop in their second block; the grey picture's encoder fails.
TEST_F(BitmapConversionTest, AFileThatCannotGrowFailsTheTryAndKeepsTheOldBitmap) {
  ASSERT_TRUE(ConvertPictureToBitmap(m_tree.AddFile("in/good.jpg", MakeJpegBytes(11, 7)),
                                     Bitmap()));
  const std::string old = ReadAll(Bitmap());
  struct Case {
    const char* what;
    std::string picture;
    rlim_t limit;
  };
  for (const Case& c : {
           // 1 MiB blocks of 349 rows of 3000 bytes, after a header of at most 138.
           Case{"colour photo", MakeJpegBytes(1000, 800), 1'100'000},
           // A table of colours and rows run-length coded: some 9 KB.
           Case{"grey picture", testing_support::MakeGreyJpegBytes(1000, 800), 4096},
       }) {
    const std::string picture = m_tree.AddFile("in/big.jpg", c.picture);
    {
      const testing_support::ScopedFileSizeLimit growth(c.limit);
      EXPECT_FALSE(ConvertPictureToBitmap(picture, Bitmap())) << c.what;
    }
    EXPECT_TRUE(ReadAll(Bitmap()) == old) << c.what;
    EXPECT_EQ(FolderContent(m_tree.Path("out/windows")),
              std::vector<std::string>{"zidovarer.bmp"})
        << c.what;
  }
}

// Without threads to spare (for the rows written while the picture decodes,
// for faulting a big buffer's pages in), the conversion writes the same
// bitmap the usual way.
TEST_F(BitmapConversionTest, WithoutHelperThreadsTheBitmapIsTheSame) {
  const std::string picture = m_tree.AddFile("in/a.jpg", MakeJpegBytes(1600, 1000));
  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));
  const std::string usual = ReadAll(Bitmap());

  const HelperThreadsRefused refused;
  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));

  EXPECT_GE(refused.Refusals(), 2) << "the writer's start and the pixel buffer's warmer";
  EXPECT_TRUE(ReadAll(Bitmap()) == usual);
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

  testing_support::ForbidDescriptorNamesToTheLibrary();
  ASSERT_TRUE(ConvertPictureToBitmap(picture, Bitmap()));

  EXPECT_EQ(ReadAll(Bitmap()), direct);
  EXPECT_EQ(FolderContent(m_tree.Path("out/windows")), std::vector<std::string>{"zidovarer.bmp"});
}

// The size a bitmap of its header's dimensions needs: the headers and the
// pixel rows, each row padded to four bytes.
std::size_t HeaderAndRowsSize(const std::string& bmp) {
  auto number = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(bmp.at(at + static_cast<std::size_t>(i)));
    }
    return value;
  };
  const std::uint32_t pixelOffset = number(10, 4);
  const std::uint32_t infoSize = number(14, 4);
  const std::uint32_t width = number(18, 4);
  const auto height = static_cast<std::int32_t>(number(22, 4));
  const std::uint32_t bitsPerPixel = number(28, 2);
  EXPECT_EQ(pixelOffset, 14 + infoSize);  // nothing between the headers and the rows
  const std::size_t stride = (width * bitsPerPixel / 8 + 3) & ~std::size_t{3};
  return pixelOffset + stride * static_cast<std::size_t>(std::abs(height));
}

// Whatever profiles a camera or an editor put into the picture, the bitmap
// holds its header and pixel rows only, byte for byte those of the same
// picture without them.
TEST_F(BitmapConversionTest, BitmapHoldsPixelsOnlyWhateverProfilesThePictureCarries) {
  const std::string jpeg = MakeJpegBytes(37, 23);
  ASSERT_TRUE(ConvertPictureToBitmap(m_tree.AddFile("in/plain.jpg", jpeg), Bitmap()));
  const std::string plain = ReadAll(Bitmap());
  ASSERT_EQ(plain.size(), HeaderAndRowsSize(plain));

  using testing_support::WithAppSegment;
  const std::string exif("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20);
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                          "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string iptc = std::string("Photoshop 3.0\0008BIM\x04\x04\0\0\0\0\0\x08", 28) +
                           std::string("\x1C\x02\x78\0\x02hi\0", 8);
  struct Case {
    const char* what;
    std::string picture;
  };
  for (const Case& c : {
           Case{"8 MB ICC profile", testing_support::WithIccProfile(jpeg, 8u << 20)},
           Case{"EXIF", WithAppSegment(jpeg, 1, exif)},
           Case{"XMP", WithAppSegment(jpeg, 1, xmp)},
           Case{"IPTC", WithAppSegment(jpeg, 13, iptc)},
           Case{"all of them", WithAppSegment(WithAppSegment(WithAppSegment(
                                   testing_support::WithIccProfile(jpeg, 100000), 1, exif),
                                   1, xmp), 13, iptc)},
       }) {
    ASSERT_TRUE(ConvertPictureToBitmap(m_tree.AddFile("in/profiled.jpg", c.picture), Bitmap()))
        << c.what;
    const std::string bitmap = ReadAll(Bitmap());
    EXPECT_EQ(bitmap.size(), plain.size()) << c.what;
    EXPECT_TRUE(bitmap == plain) << c.what;
  }
}

// Lowers the library's memory limits for one test, so that a small picture
// spills its pixel cache to disk the way a big one does under the system's
// policy: into a mapped file below `mapLimit`, else into a plain one.
class ScopedSpillingLimits {
 public:
  explicit ScopedSpillingLimits(MagickCore::MagickSizeType mapLimit)
      : m_memory(Magick::ResourceLimits::memory()), m_map(Magick::ResourceLimits::map()) {
    Magick::ResourceLimits::memory(1 << 20);
    Magick::ResourceLimits::map(mapLimit);
  }
  ~ScopedSpillingLimits() {
    Magick::ResourceLimits::memory(m_memory);
    Magick::ResourceLimits::map(m_map);
  }
  ScopedSpillingLimits(const ScopedSpillingLimits&) = delete;
  ScopedSpillingLimits& operator=(const ScopedSpillingLimits&) = delete;

 private:
  MagickCore::MagickSizeType m_memory;
  MagickCore::MagickSizeType m_map;
};

// The names of the files made in `folder` while the object lives.
class FilesMadeIn {
 public:
  explicit FilesMadeIn(const std::string& folder)
      : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(m_inotify, folder.c_str(), IN_CREATE), 0) << folder;
  }
  ~FilesMadeIn() { close(m_inotify); }
  FilesMadeIn(const FilesMadeIn&) = delete;
  FilesMadeIn& operator=(const FilesMadeIn&) = delete;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got;
    while ((got = read(m_inotify, buffer, sizeof buffer)) > 0) {
      for (const char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        names.emplace_back(event->len > 0 ? event->name : "");
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int m_inotify;
};

// Files a listing shows (no dot files).
std::vector<std::string> ShownFiles(const std::string& folder) {
  std::vector<std::string> names = FolderContent(folder);
  std::erase_if(names, [](const std::string& name) { return name[0] == '.'; });
  return names;
}

// The pixel cache a big picture spills lives in Brelo's own temporary folder,
// never in the system's, and is gone when the conversion ends, however it ends.
TEST_F(BitmapConversionTest, SpilledPixelCacheLivesInBrelosFolderAndEndsWithTheTry) {
  const std::string systemTemporary = m_tree.AddFolder("system-tmp");
  ScopedEnvironment tmpdir("TMPDIR", systemTemporary);
  const std::string own = winapi::ProcessTemporaryFolder();
  ASSERT_EQ(own.rfind(winapi::UserCacheDir() + "/tmp/", 0), 0u) << own;
  const std::string picture = MakeJpegBytes(1000, 800, 85, true);
  struct Case {
    const char* what;
    std::string picture;
    MagickCore::MagickSizeType mapLimit;
    bool converted;
  };
  for (const Case& c : {
           Case{"mapped cache, converted", picture, 64 << 20, true},
           Case{"disk cache, converted", picture, 0, true},
           Case{"disk cache, a scan breaks after it", testing_support::WithBrokenThirdScan(picture),
                0, false},
       }) {
    const std::string path = m_tree.AddFile("in/big.jpg", c.picture);
    const ScopedSpillingLimits limits(c.mapLimit);
    const FilesMadeIn made(own);
    const FilesMadeIn madeInSystemFolder(systemTemporary);

    EXPECT_EQ(ConvertToBitmapAt(path, Bitmap()), c.converted) << c.what;

    EXPECT_THAT(made.Names(), testing::Contains(testing::StartsWith("magick-"))) << c.what;
    EXPECT_EQ(ShownFiles(own), std::vector<std::string>{}) << c.what;
    EXPECT_EQ(madeInSystemFolder.Names(), std::vector<std::string>{}) << c.what;
  }
  EXPECT_EQ(ReadBack(Bitmap()).columns, 1000u);
}

}  // namespace
