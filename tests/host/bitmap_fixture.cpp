/*
 * Builds an uncompressed BMP as 54 bytes of header, an optional palette and then the rows, which
 * pass one at a time through a single reused buffer. The caller describes the picture as a
 * function from a pixel to a palette index, and the two pattern writers only supply that function
 * to WritePicture. Multi-byte fields go out low byte first whatever the machine's own order.
 */
#include "bitmap_fixture.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace bitmap_fixture {
namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

}  // namespace

bool WritePicture(const std::string& path, int width, int height,
                  const std::vector<QColor>& palette, Layout layout,
                  const std::function<int(int, int)>& indexAt) {
  // Rows are padded to a multiple of four bytes: three pixels of 24 bits need 9 bytes and take 12.
  const std::size_t stride = (std::size_t(width) * layout.bitCount + 31) / 32 * 4;
  const std::uint32_t paletteBytes = layout.bitCount == 8 ? 256 * 4 : 0;
  const std::uint32_t pixelOffset = 14 + 40 + paletteBytes;
  std::vector<std::uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, std::uint32_t(pixelOffset + stride * std::size_t(height)));
  Put32(header, 0);
  Put32(header, pixelOffset);
  Put32(header, 40);
  Put32(header, std::uint32_t(width));
  Put32(header, std::uint32_t(layout.topDown ? -height : height));
  Put16(header, 1);
  Put16(header, std::uint32_t(layout.bitCount));
  for (int field = 0; field < 6; ++field) Put32(header, 0);  // uncompressed, sizes, colours
  for (std::uint32_t i = 0; i < paletteBytes / 4; ++i) {
    // The palette is filled up to 256 entries, because pixelOffset (1078 for 8 bits) counts them
    // all.
    const QColor colour = i < palette.size() ? palette[i] : QColor(Qt::black);
    Put32(header, std::uint32_t(colour.blue() | colour.green() << 8 | colour.red() << 16));
  }

  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) {
    return false;
  }
  // Padding and the fourth byte of a 32-bit pixel are never written below, so they keep this zero.
  std::vector<std::uint8_t> row(stride, 0);
  const int bytesPerPixel = layout.bitCount / 8;
  for (int stored = 0; stored < height; ++stored) {
    const int y = layout.topDown ? stored : height - 1 - stored;
    for (int x = 0; x < width; ++x) {
      const int index = indexAt(x, y);
      std::uint8_t* pixel = row.data() + std::size_t(x) * bytesPerPixel;
      if (layout.bitCount == 8) {
        pixel[0] = std::uint8_t(index);
        continue;
      }
      // The index must be below palette.size() here, as it is used unchecked.
      const QColor& colour = palette[std::size_t(index)];
      pixel[0] = std::uint8_t(colour.blue());
      pixel[1] = std::uint8_t(colour.green());
      pixel[2] = std::uint8_t(colour.red());
    }
    if (std::fwrite(row.data(), 1, stride, file.get()) != stride) return false;
  }
  // Flushing brings out a late write error; the deleter drops the result of fclose.
  return std::fflush(file.get()) == 0;
}

bool WriteColumnBands(const std::string& path, int width, int height,
                      const std::vector<QColor>& bands, Layout layout) {
  const int count = int(bands.size());
  // With three bands over 3000 columns, x = 999 gives 0 and x = 1000 gives 1. The product is
  // 64-bit so that wide pictures cannot overflow it.
  return WritePicture(path, width, height, bands, layout,
                      [&](int x, int) { return int(std::int64_t(x) * count / width); });
}

bool WriteChessboard(const std::string& path, int width, int height, QColor even, QColor odd) {
  return WritePicture(path, width, height, {even, odd}, Layout{},
                      [](int x, int y) { return (x + y) % 2; });
}

}  // namespace bitmap_fixture
