// The bitmap written row by row, after the decode or while it runs, is the
// image library's own BMP, byte for byte, and pictures the library stores
// otherwise are left to its encoder.
#include "rotation/pictures/bitmap_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <Magick++.h>

#include <string>
#include <vector>

#include "rotation/pictures/bitmap_conversion.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"
#include "rotation/pictures/library_generation.h"
#include "rotation/pictures/rows_while_decoding.h"
#include "tests/support/bitmap_bytes.h"
#include "tests/support/library_threads.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::AttachProfileAsItIs;
using testing_support::EncodersBitmap;
using testing_support::PrepareForBitmap;
using testing_support::ReadAll;
using testing_support::ScopedLibraryThreads;
using testing_support::TempTree;

enum class Kind { Colour, ColourProgressive, ColourWithProfile, Grey, Cmyk };

// The library's thread count for most pictures: its tables (64 bytes) have
// the size of none of their pixel buffers.
constexpr int kUsualThreads = 4;

struct PictureCase {
  std::string name;
  Kind kind;
  std::size_t width, height;
  BitmapRowsResult way;
  bool whileDecoding;  // the conversion writes the rows while the picture decodes
  int threads = kUsualThreads;  // the library's, pinned for the picture
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

// A profile's bytes as a camera might embed them; the library keeps them as they are.
std::string ProfileBytes() {
  std::string profile(560, '\0');
  for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = char(i * 7 + 3);
  return profile;
}

std::string MakeJpeg(const PictureCase& c) {
  Magick::Image image;
  image.size(Magick::Geometry(c.width, c.height));
  image.read("gradient:red-blue");
  image.addNoise(Magick::UniformNoise);  // detail everywhere, so every byte of a row counts
  switch (c.kind) {
    case Kind::Colour: break;
    case Kind::ColourProgressive: image.interlaceType(Magick::PlaneInterlace); break;
    case Kind::ColourWithProfile: {
      AttachProfileAsItIs(image, "icc", ProfileBytes());
      break;
    }
    case Kind::Grey: image.colorSpace(Magick::GRAYColorspace); break;
    case Kind::Cmyk: image.colorSpace(Magick::CMYKColorspace); break;
  }
  image.quality(90);
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// The picture as the converter holds it before writing: decoded, 72 dpi, BMP.
Magick::Image Decoded(const std::string& jpeg) {
  Magick::Image image;
  image.magick("JPEG");
  image.read(Magick::Blob(jpeg.data(), jpeg.size()));
  PrepareForBitmap(image);
  return image;
}

class BitmapRowsTest : public testing::TestWithParam<PictureCase> {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }
  TempTree m_tree;
};

TEST_P(BitmapRowsTest, WritesTheEncodersBytesOrLeavesThePictureToIt) {
  const PictureCase& c = GetParam();
  const ScopedLibraryThreads threads(c.threads);
  const std::string jpeg = MakeJpeg(c);
  const Magick::Image decoded = Decoded(jpeg);
  const std::string expected = EncodersBitmap(decoded);
  if (c.kind == Kind::ColourWithProfile) {
    ASSERT_TRUE(expected.ends_with(ProfileBytes()));
  }
  const std::string rowsPath = m_tree.Path("rows.bmp");
  const int fd = open(rowsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);

  EXPECT_EQ(WriteBitmapRows(decoded, fd), c.way);
  close(fd);
  if (c.way == BitmapRowsResult::Written) {
    EXPECT_TRUE(ReadAll(rowsPath) == expected) << "differs from the encoder's bitmap";
  } else {
    EXPECT_EQ(ReadAll(rowsPath), "");
  }

  // The whole conversion, whichever way it takes, gives the encoder's bitmap
  // of the picture without its profiles.
  Magick::Image pixelsOnly(decoded);
  pixelsOnly.strip();
  const std::string picture = m_tree.AddFile("in/picture.jpg", jpeg);
  ASSERT_TRUE(ConvertPictureToBitmap(picture, m_tree.Path("out/zidovarer.bmp")));
  EXPECT_TRUE(ReadAll(m_tree.Path("out/zidovarer.bmp")) == EncodersBitmap(pixelsOnly))
      << "conversion differs from the encoder's bitmap";
}

// The conversion's other way for the same pictures: the rows written while the
// library decodes, then the header. Which pictures take it, and the same bytes.
TEST_P(BitmapRowsTest, RowsWrittenWhileDecodingAreTheEncodersBytes) {
  const PictureCase& c = GetParam();
  const ScopedLibraryThreads threads(c.threads);
  const std::string jpeg = MakeJpeg(c);
  const std::string path = m_tree.Path("early.bmp");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const off_t rowsStart = off_t(UsualBitmapHeaderBytes());
  ASSERT_GT(rowsStart, 0);

  Magick::Image image;
  image.magick("JPEG");
  image.defineValue("profile", "skip", "*");
  {
    RowsWhileDecoding rows(fd, c.width, c.height, rowsStart);
    rows.Watch(image);
    image.read(Magick::Blob(jpeg.data(), jpeg.size()));
    EXPECT_EQ(rows.Finish(), c.whileDecoding);
  }
  // Nothing of the writer stays with the picture.
  EXPECT_EQ(image.constImage()->progress_monitor, nullptr);
  EXPECT_EQ(image.constImageInfo()->progress_monitor, nullptr);
  if (c.whileDecoding) {
    PrepareForBitmap(image);
    EXPECT_EQ(WriteBitmapFrameAround(image, fd, rowsStart), BitmapRowsResult::Written);
    EXPECT_TRUE(ReadAll(path) == EncodersBitmap(image)) << "differs from the encoder's bitmap";
  }
  close(fd);
}

constexpr auto kWritten = BitmapRowsResult::Written;
constexpr auto kUnsuitable = BitmapRowsResult::Unsuitable;

// Widths of every remainder by four (rows padded by 0 to 3 bytes), pictures of
// one row and one column, and rows across several of the writer's blocks.
std::vector<PictureCase> Pictures() {
  std::vector<PictureCase> pictures = {
      {"Colour1x1", Kind::Colour, 1, 1, kWritten, true},
      {"Colour1x9", Kind::Colour, 1, 9, kWritten, true},
      {"Colour2x3", Kind::Colour, 2, 3, kWritten, true},
      {"Colour3x1", Kind::Colour, 3, 1, kWritten, true},
      {"Colour4x5", Kind::Colour, 4, 5, kWritten, true},
      {"Colour37x23", Kind::Colour, 37, 23, kWritten, true},
      {"Colour2001x700", Kind::Colour, 2001, 700, kWritten, true},
      {"Colour1500x1002", Kind::Colour, 1500, 1002, kWritten, true},
      {"Progressive999x333", Kind::ColourProgressive, 999, 333, kWritten, true},
      {"ColourWithProfile33x17", Kind::ColourWithProfile, 33, 17, kWritten, true},
      {"Grey35x21", Kind::Grey, 35, 21, kUnsuitable, false},
      {"Cmyk31x19", Kind::Cmyk, 31, 19, kUnsuitable, false},
  };
  // The library makes a table of two pointers a thread along with the
  // picture, on the decoding thread. Where the picture's pixels take as many
  // bytes (2 x N pixels on N threads in the library's generation 6, whose
  // pixels take 8 bytes; never in generation 7, whose take 6), the rows writer
  // cannot tell the two apart and leaves the picture to the usual way.
  for (std::size_t n = 1; n <= 16; ++n) {
    const std::string size = "2x" + std::to_string(n);
    const bool sameSizeAsTheTable = PlainPhotoPixelBytes(2, n) == n * 2 * sizeof(void*);
    pictures.push_back({"Colour" + size + "On" + std::to_string(n) + "Threads", Kind::Colour, 2, n,
                        kWritten, !sameSizeAsTheTable, int(n)});
  }
  return pictures;
}

INSTANTIATE_TEST_SUITE_P(Pictures, BitmapRowsTest, testing::ValuesIn(Pictures()),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
