// The bitmap completed in the file that holds its rows already: around them
// when the encoder frames the picture as usual, else written again from the
// file's start, with nothing of the earlier rows left behind.
#include "rotation/pictures/bitmap_writing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <Magick++.h>

#include <cstdint>
#include <string>

#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/image_library.h"
#include "rotation/pictures/rows_while_decoding.h"
#include "tests/support/bitmap_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::EncodersBitmap;
using testing_support::ReadAll;

std::uint32_t PixelOffset(const std::string& bmp) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bmp.at(10 + std::size_t(i)));
  return value;
}

class BitmapWritingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }

  void SetUp() override {
    m_fd = open(Path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(m_fd, 0);
  }
  void TearDown() override { close(m_fd); }

  std::string Path() const { return m_tree.Path("bitmap.bmp"); }

  // A colour photo decoded into `image`, its rows written into the empty file
  // meanwhile, after the usual header.
  void DecodeWithRowsInTheFile(Magick::Image& image) {
    ASSERT_EQ(ftruncate(m_fd, 0), 0);
    const std::string jpeg = testing_support::MakeJpegBytes(37, 23);
    image.magick("JPEG");
    RowsWhileDecoding rows(m_fd, 37, 23, m_rowsStart);
    rows.Watch(image);
    image.read(Magick::Blob(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(rows.Finish());
  }

  testing_support::TempTree m_tree;
  int m_fd = -1;
  const off_t m_rowsStart = off_t(UsualBitmapHeaderBytes());
};

TEST_F(BitmapWritingTest, RowsForTheUsualFrameGetItsHeaderAndTrailer) {
  Magick::Image image;
  DecodeWithRowsInTheFile(image);

  EXPECT_TRUE(CompleteBitmap(image, m_fd, true));

  const std::string bitmap = ReadAll(Path());
  EXPECT_TRUE(bitmap == EncodersBitmap(image)) << "differs from the encoder's bitmap";
  EXPECT_EQ(PixelOffset(bitmap), std::uint32_t(m_rowsStart)) << "the rows stay where they are";
}

// An encoder set to its oldest, shortest header (a stand-in for any picture it
// frames otherwise) moves the rows: the encoder writes the whole file, into
// it by its descriptor's name or, where a policy forbids that name, in
// memory first. Either way the file must be emptied first, or the end of the
// earlier rows stays behind the new ones.
TEST_F(BitmapWritingTest, RowsForAnotherFrameAreWrittenOverFromTheStart) {
  for (const bool namesForbidden : {false, true}) {
    if (namesForbidden) testing_support::ForbidDescriptorNamesToTheLibrary();
    Magick::Image image;
    DecodeWithRowsInTheFile(image);
    image.defineValue("bmp", "format", "bmp3");

    EXPECT_TRUE(CompleteBitmap(image, m_fd, true)) << namesForbidden;

    const std::string bitmap = ReadAll(Path());
    EXPECT_TRUE(bitmap == EncodersBitmap(image))
        << "differs from the encoder's bitmap, names forbidden: " << namesForbidden;
    EXPECT_LT(PixelOffset(bitmap), std::uint32_t(m_rowsStart)) << namesForbidden;
  }
}

}  // namespace

// A file that may not grow to the bitmap's size (a full quota, say) is a
// failed write on every way the bitmap is written, never an exception.
TEST_F(BitmapWritingTest, AFileThatCannotGrowIsAFailureOnEveryWay) {
  struct Case {
    const char* way;
    std::string jpeg;
    bool namesForbidden;
  };
  // The encoder writes a CMYK photo, converted, as 24-bit rows: 180 kB.
  Magick::Image cmyk(Magick::Geometry(300, 200), Magick::Color("orange"));
  cmyk.colorSpace(Magick::CMYKColorspace);
  cmyk.magick("JPEG");
  Magick::Blob cmykBlob;
  cmyk.write(&cmykBlob);
  const std::string cmykJpeg(static_cast<const char*>(cmykBlob.data()), cmykBlob.length());
  for (const Case& c : {
           Case{"rows by Brelo", testing_support::MakeJpegBytes(300, 200), false},
           Case{"encoder, by the file's name", cmykJpeg, false},
           // Last: the policy stays for the rest of the process.
           Case{"encoder, in memory", cmykJpeg, true},
       }) {
    if (c.namesForbidden) testing_support::ForbidDescriptorNamesToTheLibrary();
    ASSERT_EQ(ftruncate(m_fd, 0), 0);
    Magick::Image image;
    image.magick("JPEG");
    image.read(Magick::Blob(c.jpeg.data(), c.jpeg.size()));
    const testing_support::ScopedFileSizeLimit limit(100'000);

    bool written = true;
    EXPECT_NO_THROW(written = CompleteBitmap(image, m_fd, false)) << c.way;
    EXPECT_FALSE(written) << c.way;
  }
}
