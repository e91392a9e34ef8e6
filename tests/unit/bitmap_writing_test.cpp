// The bitmap completed in the file that may hold its rows already: around
// them when the encoder frames the picture as usual, else written again from
// the file's start, with nothing of the earlier rows left behind.
#include "rotation/pictures/bitmap_writing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <Magick++.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/image_library.h"
#include "rotation/pictures/rows_while_decoding.h"
#include "tests/support/bitmap_bytes.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::ReadAll;

std::uint32_t PixelOffset(const std::string& bmp) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bmp.at(10 + std::size_t(i)));
  return value;
}

struct FrameCase {
  const char* what;
  std::optional<std::string> bmpFormat;  // the encoder's "bmp:format", if set
  bool usualHeader;                      // the rows stay where they were written
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.what; }

class BitmapWritingTest : public testing::TestWithParam<FrameCase> {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }
  testing_support::TempTree m_tree;
};

// The rows go in first, while the picture decodes, after the usual header. An
// encoder set to its oldest, shortest header (a stand-in for any picture it
// frames otherwise) moves them: the file must be emptied before it is written
// again, or the end of the earlier rows stays behind.
TEST_P(BitmapWritingTest, RowsAlreadyInTheFileEndAsTheEncodersBitmap) {
  const FrameCase& c = GetParam();
  const std::string jpeg = testing_support::MakeJpegBytes(37, 23);
  const std::string path = m_tree.Path("bitmap.bmp");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const off_t rowsStart = off_t(UsualBitmapHeaderBytes());
  Magick::Image image;
  image.magick("JPEG");
  {
    RowsWhileDecoding rows(fd, 37, 23, rowsStart);
    rows.Watch(image);
    image.read(Magick::Blob(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(rows.Finish());
  }
  if (c.bmpFormat) image.defineValue("bmp", "format", *c.bmpFormat);

  EXPECT_TRUE(CompleteBitmap(image, fd, true));
  close(fd);

  const std::string bitmap = ReadAll(path);
  EXPECT_TRUE(bitmap == testing_support::EncodersBitmap(image))
      << "differs from the encoder's bitmap";
  EXPECT_EQ(PixelOffset(bitmap) == std::uint32_t(rowsStart), c.usualHeader);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BitmapWritingTest,
    testing::Values(FrameCase{"UsualHeaderAroundTheRows", std::nullopt, true},
                    FrameCase{"ShorterHeaderWrittenAgainFromTheStart", "bmp3", false}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

}  // namespace
