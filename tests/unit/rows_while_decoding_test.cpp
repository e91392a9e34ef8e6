// The rows written while a picture decodes, where the decode or the system
// does not go as usual: the read fails, the writer cannot start, the decoder
// skips a stretch of rows, the file may not grow. Each shows which way the
// conversion then takes; its result is the encoder's bitmap or a failed try.
#include "rotation/pictures/rows_while_decoding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>

#include <string>
#include <vector>

#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/helper_threads.h"
#include "rotation/pictures/image_library.h"
#include "tests/support/bitmap_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/restart_marker_jpeg.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_pictures.h"

namespace {

using testing_support::EncodersBitmap;
using testing_support::MakeJpegBytes;
using testing_support::ReadAll;
using testing_support::TempTree;

off_t FileSize(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 ? status.st_size : -1;
}

// Row `y` of the picture as red, green, blue bytes.
std::string RowBytes(const Magick::Image& picture, std::size_t y) {
  std::string row(picture.columns() * 3, '\0');
  Magick::Image(picture).write(0, ssize_t(y), picture.columns(), 1, "RGB", Magick::CharPixel,
                               row.data());
  return row;
}

class BitmapRowsWhileDecodingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeImageLibrary("brelo_tests", winapi::ProcessTemporaryFolder());
  }

  void SetUp() override {
    m_fd = open(Path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(m_fd, 0);
    ASSERT_GT(m_rowsStart, 0);
  }
  void TearDown() override { close(m_fd); }

  std::string Path() const { return m_tree.Path("early.bmp"); }

  // Decodes `jpeg` into `image` with the rows going into the file meanwhile;
  // what Finish() says. A warning that leaves a picture is accepted.
  bool ReadWithRows(Magick::Image& image, const std::string& jpeg, std::size_t columns,
                    std::size_t rows) {
    RowsWhileDecoding writer(m_fd, columns, rows, m_rowsStart);
    writer.Watch(image);
    try {
      image.read(Magick::Blob(jpeg.data(), jpeg.size()));
    } catch (const Magick::Warning&) {
      m_warned = true;
    }
    return writer.Finish();
  }

  TempTree m_tree;
  int m_fd = -1;
  const off_t m_rowsStart = off_t(UsualBitmapHeaderBytes());
  bool m_warned = false;
};

// The library leaves an empty image in place of one it could not read, and
// that image takes the report from the read's settings as a decoded one does.
TEST_F(BitmapRowsWhileDecodingTest, AFailedReadKeepsNoReportToTheWriter) {
  const std::string jpeg = MakeJpegBytes(64, 48);
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {
           Case{"png bytes", testing_support::MakePngBytes(64, 48)},
           Case{"header only", jpeg.substr(0, 20)},
           Case{"a scan breaks",
                testing_support::WithBrokenThirdScan(MakeJpegBytes(64, 48, 85, true))},
       }) {
    for (const bool finished : {true, false}) {
      Magick::Image image;
      image.magick("JPEG");
      {
        RowsWhileDecoding writer(m_fd, 64, 48, m_rowsStart);
        writer.Watch(image);
        EXPECT_THROW(image.read(Magick::Blob(c.bytes.data(), c.bytes.size())), Magick::Error)
            << c.what;
        if (finished) {
          EXPECT_FALSE(writer.Finish()) << c.what;
        }
      }
      const std::string what = std::string(c.what) + (finished ? ", finished" : ", abandoned");
      EXPECT_EQ(image.constImage()->progress_monitor, nullptr) << what;
      EXPECT_EQ(image.constImage()->client_data, nullptr) << what;
      EXPECT_EQ(image.constImageInfo()->progress_monitor, nullptr) << what;
    }
  }
}

// Without a thread for the writer, nothing is watched or written, and the
// conversion writes the file the usual way.
TEST_F(BitmapRowsWhileDecodingTest, AWriterThatCannotStartLeavesTheFileToTheUsualWay) {
  const std::string jpeg = MakeJpegBytes(64, 48);
  const HelperThreadsRefused refused;
  Magick::Image image;
  image.magick("JPEG");

  EXPECT_FALSE(ReadWithRows(image, jpeg, 64, 48));

  EXPECT_EQ(refused.Refusals(), 1) << "the writer's start";
  EXPECT_TRUE(image.isValid());
  EXPECT_EQ(FileSize(m_fd), 0);
  EXPECT_EQ(image.constImage()->progress_monitor, nullptr);
}

// A lost restart marker makes the decoder skip the next stretch of rows and
// paint it flat, with a warning; it still reports every row in order, and the
// rows in the file are the picture as decoded, stretch and all.
TEST_F(BitmapRowsWhileDecodingTest, RowsASkippedStretchLeavesFlatAreTheEncodersBytes) {
  const Magick::Image picture = testing_support::MakeNoisyPicture(64, 48);
  const std::string clean = testing_support::BaselineJpegWithRestartMarkers(picture);
  const std::string broken = testing_support::WithoutRestartMarker(clean, 0);
  ASSERT_NE(broken, clean);
  Magick::Image image;
  image.magick("JPEG");

  EXPECT_TRUE(ReadWithRows(image, broken, 64, 48)) << "written while decoding";

  EXPECT_TRUE(m_warned);
  testing_support::PrepareForBitmap(image);
  ASSERT_EQ(WriteBitmapFrameAround(image, m_fd, m_rowsStart), BitmapRowsResult::Written);
  EXPECT_TRUE(ReadAll(Path()) == EncodersBitmap(image)) << "differs from the encoder's bitmap";
  // The fixture breaks what it says: the second stretch of 16 rows only.
  Magick::Image whole;
  whole.read(Magick::Blob(clean.data(), clean.size()));
  EXPECT_EQ(RowBytes(image, 8), RowBytes(whole, 8));
  EXPECT_NE(RowBytes(image, 24), RowBytes(whole, 24));
  EXPECT_EQ(RowBytes(image, 40), RowBytes(whole, 40));
}

// A file that may not grow past the rows' second block: the rows written
// while decoding stop at once (the first block goes at the file's end, the
// picture's bottom row first), and the usual writer then fails in its second
// block, having written all it could.
TEST_F(BitmapRowsWhileDecodingTest, AtTheFileSizeLimitBothRowWritersFail) {
  const std::size_t columns = 1000;
  const std::size_t rows = 800;
  const std::string jpeg = MakeJpegBytes(columns, rows);
  const std::size_t stride = BitmapRowStride(columns);
  const std::size_t rowsPerBlock = kBitmapBlockBytes / stride;
  ASSERT_GT(rows, 2 * rowsPerBlock);
  const off_t limit = m_rowsStart + off_t(rowsPerBlock * stride + stride / 2);
  Magick::Image image;
  image.magick("JPEG");
  {
    const testing_support::ScopedFileSizeLimit growth{rlim_t(limit)};

    EXPECT_FALSE(ReadWithRows(image, jpeg, columns, rows));
    EXPECT_EQ(FileSize(m_fd), 0);

    testing_support::PrepareForBitmap(image);
    EXPECT_EQ(WriteBitmapRows(image, m_fd), BitmapRowsResult::Failed);
    EXPECT_EQ(FileSize(m_fd), limit);
  }
}

}  // namespace
