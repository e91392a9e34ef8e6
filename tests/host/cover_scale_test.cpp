// Bitmaps read in place and scaled to cover a screen.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bitmap_fixture.h"
#include "platform/host/qt/wallpaper/x11_root/cover_scale.h"
#include "platform/host/qt/wallpaper/x11_root/mapped_bitmap.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

using bitmap_fixture::Layout;

const QColor kTopLeft(220, 40, 40);
const QColor kTopRight(40, 200, 60);
const QColor kBottomLeft(30, 60, 210);
const QColor kBottomRight(240, 230, 20);

// Four quarters of distinct colours show whether rows and columns keep their order.
bool WriteQuarters(const std::string& path, int width, int height, Layout layout) {
  // The column adds 1 and the row adds 2, so the index follows the order of the palette: the
  // bottom left pixel gives 0 + 2 = 2, kBottomLeft. With an odd size the right and bottom halves
  // are one pixel larger: at width 601 the right half starts at x = 300.
  return bitmap_fixture::WritePicture(
      path, width, height, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}, layout,
      [&](int x, int y) { return (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0); });
}

// Allows each channel to be off by 2, which leaves room for rounding in the scaler but not for a
// mix with a neighbouring quarter.
void ExpectColour(const QImage& image, int x, int y, const QColor& expected) {
  const QColor actual = image.pixelColor(x, y);
  EXPECT_NEAR(actual.red(), expected.red(), 2) << x << "," << y;
  EXPECT_NEAR(actual.green(), expected.green(), 2) << x << "," << y;
  EXPECT_NEAR(actual.blue(), expected.blue(), 2) << x << "," << y;
}

struct QuartersCase {
  const char* name;
  Layout layout;
  int width, height;  // of the picture; the screen is 60 × 40
};

class CoverQuartersTest : public testing::TestWithParam<QuartersCase> {};

TEST_P(CoverQuartersTest, KeepsEachQuarterInItsPlace) {
  const QuartersCase& c = GetParam();
  wallpaper_test::TempDir dir;
  const std::string path = dir / "picture.bmp";
  ASSERT_TRUE(WriteQuarters(path, c.width, c.height, c.layout));
  const auto bitmap = MappedBitmap::Open(path);
  // The bitmap is dereferenced from here on, so a refusal has to end the test.
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->width(), c.width);
  ASSERT_EQ(bitmap->height(), c.height);

  const QImage screen = CoverImage(*bitmap, 60, 40);

  ASSERT_EQ(screen.size(), QSize(60, 40));
  EXPECT_EQ(screen.format(), QImage::Format_RGB32);
  // The quarters meet near x = 30 and y = 20 on the screen. The four points lie at least ten
  // pixels from those borders, so blending along them cannot reach the points, while a flipped or
  // mirrored picture changes the colour at each one.
  ExpectColour(screen, 10, 8, kTopLeft);
  ExpectColour(screen, 50, 8, kTopRight);
  ExpectColour(screen, 10, 32, kBottomLeft);
  ExpectColour(screen, 50, 32, kBottomRight);
}

// Reduced by far more than two, by a little, and enlarged; every stored layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverQuartersTest,
    testing::Values(QuartersCase{"Bottom24Reduced", {24, false}, 600, 400},
                    QuartersCase{"Top24Reduced", {24, true}, 600, 400},
                    QuartersCase{"Bottom32Reduced", {32, false}, 601, 401},
                    QuartersCase{"Top32Enlarged", {32, true}, 30, 20},
                    QuartersCase{"Palette8Reduced", {8, false}, 600, 400},
                    QuartersCase{"Palette8SlightlyLarger", {8, true}, 90, 60},
                    QuartersCase{"Bottom24OddWidthSlightlyLarger", {24, false}, 91, 61}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Sampling would show black or white; each screen pixel must be the mean.
TEST(CoverImage, ReductionAveragesThePixelsUnderEachScreenPixel) {
  wallpaper_test::TempDir dir;
  const std::string path = dir / "chessboard.bmp";
  // Each screen pixel covers 4 × 4 picture pixels, eight black and eight white, so the mean is
  // 127.5. The tolerance of 1 around 128 accepts rounding either way. Red alone is compared, since
  // the picture has only greys.
  ASSERT_TRUE(bitmap_fixture::WriteChessboard(path, 400, 300, Qt::black, Qt::white));
  const auto bitmap = MappedBitmap::Open(path);
  ASSERT_TRUE(bitmap);

  const QImage screen = CoverImage(*bitmap, 100, 75);

  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      ASSERT_NEAR(screen.pixelColor(x, y).red(), 128, 1) << x << "," << y;
    }
  }
}

// A picture three screens wide shows its middle third only.
TEST(CoverImage, CutsTheMiddleOfAWidePicture) {
  wallpaper_test::TempDir dir;
  const std::string path = dir / "wide.bmp";
  // Covering 100 × 40 from a height of 400 means a reduction by ten, so 1000 of the 3000 columns
  // are used: 1000 to 1999, exactly the green band. Columns 0 and 99 of the screen would show red
  // or blue if the cut were off to one side.
  ASSERT_TRUE(bitmap_fixture::WriteColumnBands(path, 3000, 400, {Qt::red, Qt::green, Qt::blue}));
  const auto bitmap = MappedBitmap::Open(path);
  ASSERT_TRUE(bitmap);

  const QImage screen = CoverImage(*bitmap, 100, 40);

  for (const int x : {0, 50, 99}) ExpectColour(screen, x, 20, Qt::green);
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// caller opens it. Opening also truncates, so a short case keeps no tail of a longer one written
// to the same path.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Layouts the in-place reader does not know, and files it must not read past.
TEST(MappedBitmap, RefusesWhatItCannotReadInPlace) {
  wallpaper_test::TempDir dir;
  const std::string good = dir / "good.bmp";
  // One good file is the base of the damaged ones: 54 bytes of header and 48 rows of 192 bytes,
  // 9270 bytes in all.
  ASSERT_TRUE(bitmap_fixture::WriteColumnBands(good, 64, 48, {Qt::red}));
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Overwrites bytes without changing the length, so a patched case differs from the good file in
  // one header field only.
  const auto patched = [&](std::size_t offset, std::string value) {
    std::string copy = bytes;
    copy.replace(offset, value.size(), value);
    return copy;
  };
  // The offsets follow the order in which WritePicture stores its fields: 10 is the start of the
  // pixels, 18 the width, 28 the bits per pixel and 30 the first of the six zero fields. Values
  // holding zero bytes are given with their length, as a plain literal would end at the first
  // zero. The last case puts the pixels at 16777215, far past the 9270 bytes present.
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"cut short by one byte", bytes.substr(0, bytes.size() - 1)},
      {"only a header", bytes.substr(0, 54)},
      {"empty", ""},
      {"not a bitmap", patched(0, "PK")},
      {"16 bits a pixel", patched(28, std::string("\x10\x00", 2))},
      {"run-length compressed", patched(30, std::string("\x01\x00\x00\x00", 4))},
      {"no width", patched(18, std::string("\x00\x00\x00\x00", 4))},
      {"pixels beyond the end", patched(10, std::string("\xff\xff\xff\x00", 4))},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "case.bmp";
    WriteBytes(path, c.bytes);
    EXPECT_FALSE(MappedBitmap::Open(path)) << c.name;
  }
  // The unpatched file must still open, which shows that the refusals above come from the patches
  // and not from the fixture.
  EXPECT_TRUE(MappedBitmap::Open(good));
  EXPECT_FALSE(MappedBitmap::Open(dir.path())) << "a folder";
  EXPECT_FALSE(MappedBitmap::Open(dir / "missing.bmp"));
}

}  // namespace
}  // namespace host::qt
