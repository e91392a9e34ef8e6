// Pictures in the X server's own pixel layout, for PutImage.
//
// Threading: pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

namespace host::qt {

// How a TrueColor visual's pixels lie in a ZPixmap image.
struct X11PixelLayout {
  int bitsPerPixel = 32;  // 16, 24 or 32
  int scanlinePad = 32;   // each row padded to a multiple of this many bits
  bool mostSignificantByteFirst = false;
  std::uint32_t redMask = 0xff0000;
  std::uint32_t greenMask = 0x00ff00;
  std::uint32_t blueMask = 0x0000ff;
};

bool IsSupportedLayout(const X11PixelLayout& layout);

// Bytes of one row `width` pixels wide, padding included.
std::size_t ZPixmapRowBytes(int width, const X11PixelLayout& layout);

// Rows [firstRow, firstRow + rowCount) of `image`, which is QImage::Format_RGB32,
// in `layout`.
std::vector<std::uint8_t> ZPixmapRows(const QImage& image, const X11PixelLayout& layout,
                                      int firstRow, int rowCount);

// True when rows of a QImage::Format_RGB32 image are already in `layout`
// byte for byte, so they can be sent as they are.
bool IsQImageLayout(const X11PixelLayout& layout);

}  // namespace host::qt
