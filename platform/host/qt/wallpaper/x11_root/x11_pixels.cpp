/*
 * Converts rows of 32-bit RGB pixels to the bit depth, channel masks, byte order and row padding
 * an X server expects. ZPixmapRows does the work, building each pixel value from the masks and
 * storing it byte by byte. IsSupportedLayout has to accept a layout first, since the arithmetic
 * relies on whole-byte pixels and a nonzero pad.
 */
#include "platform/host/qt/wallpaper/x11_root/x11_pixels.h"

#include <bit>

namespace host::qt {
namespace {

// An 8-bit channel value stretched to the bits of `mask`, in place.
std::uint32_t ChannelBits(int value, std::uint32_t mask) {
  // A zero mask would give a shift of 32, undefined for a 32-bit value.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t maximum = mask >> shift;
  // Adding 127 rounds to nearest. For mask 0xf800 the shift is 11 and the maximum 31, so 128
  // becomes 4095 / 255 = 16, stored as 0x8000.
  return ((std::uint32_t(value) * maximum + 127) / 255) << shift;
}

std::uint32_t PixelValue(QRgb rgb, const X11PixelLayout& layout) {
  return ChannelBits(qRed(rgb), layout.redMask) | ChannelBits(qGreen(rgb), layout.greenMask) |
         ChannelBits(qBlue(rgb), layout.blueMask);
}

void StorePixel(std::uint32_t value, int bytesPerPixel, bool msbFirst, std::uint8_t* out) {
  for (int i = 0; i < bytesPerPixel; ++i) {
    // Shifting the value makes the result independent of the host's own byte order.
    const int shift = 8 * (msbFirst ? bytesPerPixel - 1 - i : i);
    out[i] = std::uint8_t(value >> shift);
  }
}

}  // namespace

bool IsSupportedLayout(const X11PixelLayout& layout) {
  const bool knownSize =
      layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
  const bool padded = layout.scanlinePad >= 8 && layout.scanlinePad % 8 == 0;
  return knownSize && padded && layout.redMask != 0 && layout.greenMask != 0 &&
         layout.blueMask != 0;
}

std::size_t ZPixmapRowBytes(int width, const X11PixelLayout& layout) {
  const std::size_t bits = std::size_t(width) * std::size_t(layout.bitsPerPixel);
  const std::size_t pad = std::size_t(layout.scanlinePad);
  // Rounds up to whole pads: 3 pixels of 24 bits are 72 bits, padded to 96 with a pad of 32, so 12
  // bytes.
  return (bits + pad - 1) / pad * pad / 8;
}

std::vector<std::uint8_t> ZPixmapRows(const QImage& image, const X11PixelLayout& layout,
                                      int firstRow, int rowCount) {
  const std::size_t rowBytes = ZPixmapRowBytes(image.width(), layout);
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  std::vector<std::uint8_t> bytes(rowBytes * std::size_t(rowCount), 0);
  for (int row = 0; row < rowCount; ++row) {
    const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(firstRow + row));
    std::uint8_t* target = bytes.data() + rowBytes * std::size_t(row);
    for (int x = 0; x < image.width(); ++x) {
      StorePixel(PixelValue(source[x], layout), bytesPerPixel, layout.mostSignificantByteFirst,
                 target + std::size_t(x) * bytesPerPixel);
    }
  }
  return bytes;
}

bool IsQImageLayout(const X11PixelLayout& layout) {
  const bool hostLittleEndian = std::endian::native == std::endian::little;
  // Format_RGB32 keeps each pixel as a 32-bit number in host byte order, so the server's order
  // must equal the host's.
  return layout.bitsPerPixel == 32 && layout.scanlinePad == 32 &&
         layout.mostSignificantByteFirst != hostLittleEndian && layout.redMask == 0xff0000 &&
         layout.greenMask == 0x00ff00 && layout.blueMask == 0x0000ff;
}

}  // namespace host::qt
