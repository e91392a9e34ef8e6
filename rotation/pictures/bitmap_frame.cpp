#include "rotation/pictures/bitmap_frame.h"

#include <cstdint>
#include <limits>

#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/library_generation.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kFileSizeAt = 2;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::size_t kInfoSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kImageSizeAt = 34;
constexpr std::size_t kColoursUsedAt = 46;
constexpr std::size_t kColourSpaceAt = kFileHeaderBytes + 56;
constexpr std::size_t kProfileOffsetAt = kFileHeaderBytes + 112;  // from the info header's start
constexpr std::size_t kProfileSizeAt = kFileHeaderBytes + 116;
constexpr std::uint32_t kProfileEmbedded = 0x4d424544;  // 'MBED'
constexpr std::uint32_t kStandardRgb = 0x73524742;      // 'sRGB'
constexpr std::size_t kEndPointsAt = kColourSpaceAt + 4;
constexpr std::size_t kEndPointsBytes = 36;  // three points of three coordinates

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

void SetU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The encoder's file of the picture's top-left pixel, carrying all the
// picture's attributes; nothing when the library would not store it as
// uncompressed 24-bit rows with no table of colours.
std::optional<std::string> EncodeCorner(const Magick::Image& image) {
  Magick::Image corner(image);
  corner.crop(Magick::Geometry(1, 1, 0, 0));
  Magick::Blob blob;
  try {
    corner.write(&blob);
  } catch (const Magick::Warning&) {
    // encoded; a warning does not undo it
  }
  std::string bytes(static_cast<const char*>(blob.data()), blob.length());
  if (bytes.size() < kProfileSizeAt + 4 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t infoSize = U32(bytes, kInfoSizeAt);
  const bool known = (infoSize == 40 || infoSize == 108 || infoSize == 124) &&
                     U32(bytes, kFileSizeAt) == bytes.size() &&
                     U32(bytes, kPixelOffsetAt) == kFileHeaderBytes + infoSize &&
                     U32(bytes, kWidthAt) == 1 && U32(bytes, kHeightAt) == 1 &&
                     (U32(bytes, kBitCountAt) & 0xffff) == 24 && U32(bytes, kCompressionAt) == 0 &&
                     U32(bytes, kImageSizeAt) == BitmapRowStride(1) &&
                     U32(bytes, kColoursUsedAt) == 0;
  if (!known) return std::nullopt;
  return bytes;
}

// The top-left pixel as the row writer exports it: blue, green, red.
std::optional<std::string> CornerPixel(const Magick::Image& image) {
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  const PixelSample* pixel = VirtualPixels(image.constImage(), 0, 0, 1, 1, exception);
  MagickCore::DestroyExceptionInfo(exception);
  if (pixel == nullptr) return std::nullopt;
  std::string bgr(kBitmapBytesPerPixel, '\0');
  PixelsToBgrBytes(pixel, LayoutOf(image.constImage()), 1, reinterpret_cast<std::uint8_t*>(bgr.data()));
  return bgr;
}

// The frame around the corner pixel's file; nothing when that file holds
// what this writer does not know how to place.
std::optional<BitmapFrame> CornerFrame(const std::string& corner) {
  const std::size_t pixelOffset = U32(corner, kPixelOffsetAt);
  const std::uint32_t infoSize = U32(corner, kInfoSizeAt);
  BitmapFrame frame;
  frame.header = corner.substr(0, pixelOffset);
  ClearUnusedEndPoints(frame.header);
  frame.trailer = corner.substr(pixelOffset + BitmapRowStride(1));
  frame.embeddedProfile = infoSize == 124 && U32(corner, kColourSpaceAt) == kProfileEmbedded;
  if (frame.embeddedProfile ? U32(corner, kProfileOffsetAt) != infoSize + BitmapRowStride(1) ||
                                  U32(corner, kProfileSizeAt) != frame.trailer.size()
                            : !frame.trailer.empty()) {
    return std::nullopt;
  }
  return frame;
}

// Sets the fields that follow from the picture's size; false when the file
// would be too large for them.
bool SizeFrame(BitmapFrame& frame, std::size_t columns, std::size_t rows) {
  const std::size_t imageSize = BitmapRowStride(columns) * rows;
  const std::size_t fileSize = frame.header.size() + imageSize + frame.trailer.size();
  constexpr std::size_t kLargest = std::numeric_limits<std::int32_t>::max();
  if (columns > kLargest || rows > kLargest || fileSize > kLargest) return false;
  SetU32(frame.header, kFileSizeAt, std::uint32_t(fileSize));
  SetU32(frame.header, kWidthAt, std::uint32_t(columns));
  SetU32(frame.header, kHeightAt, std::uint32_t(rows));
  SetU32(frame.header, kImageSizeAt, std::uint32_t(imageSize));
  if (frame.embeddedProfile) {
    SetU32(frame.header, kProfileOffsetAt,
           std::uint32_t(frame.header.size() - kFileHeaderBytes + imageSize));
  }
  return true;
}

}  // namespace

void ClearUnusedEndPoints(std::string& header) {
  if (header.size() < kEndPointsAt + kEndPointsBytes || header[0] != 'B' || header[1] != 'M') return;
  const std::uint32_t infoSize = U32(header, kInfoSizeAt);
  if ((infoSize == 108 || infoSize == 124) && U32(header, kColourSpaceAt) == kStandardRgb) {
    header.replace(kEndPointsAt, kEndPointsBytes, kEndPointsBytes, '\0');
  }
}

std::size_t EndPointsEnd() { return kEndPointsAt + kEndPointsBytes; }

std::optional<BitmapFrame> EncoderFrameOf(const Magick::Image& image) {
  if (image.columns() == 0 || image.rows() == 0) return std::nullopt;
  const std::optional<std::string> corner = EncodeCorner(image);
  if (!corner) return std::nullopt;
  std::optional<BitmapFrame> frame = CornerFrame(*corner);
  // The corner's pixel must be what the row writer exports for it.
  const std::optional<std::string> pixel = CornerPixel(image);
  if (!frame || !pixel ||
      corner->compare(frame->header.size(), kBitmapBytesPerPixel, *pixel) != 0 ||
      !SizeFrame(*frame, image.columns(), image.rows())) {
    return std::nullopt;
  }
  return frame;
}

std::size_t UsualBitmapHeaderBytes() {
  static const std::size_t bytes = [] {
    // A colour photo as the JPEG reader leaves it: sRGB, direct colour, no
    // alpha, profiles skipped; prepared as the conversion prepares it.
    Magick::Image photo(Magick::Geometry(1, 1), Magick::Color("#204060"));
    photo.resolutionUnits(Magick::PixelsPerInchResolution);
    SetDensity(photo, kBitmapPixelsPerInch);
    photo.magick("BMP");
    const std::optional<std::string> corner = EncodeCorner(photo);
    return corner ? std::size_t{U32(*corner, kPixelOffsetAt)} : std::size_t{0};
  }();
  return bytes;
}
