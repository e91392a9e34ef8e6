#include "rotation/bitmap_rows.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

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
constexpr std::size_t kBytesPerPixel = 3;
// Rows go out in blocks of about this size: few calls, and a block stays in
// the processor's cache between the export and the copy into the file.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

void SetU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

std::size_t RowStride(std::size_t columns) { return (columns * kBytesPerPixel + 3) / 4 * 4; }

// What the encoder writes around the rows: the header, and after the rows
// the colour profile it embeds, if any.
struct Frame {
  std::string header;
  std::string trailer;
  bool embeddedProfile = false;
};

// Whether the library's pixels are four 16-bit channels, blue first: the
// layout the vector conversion below reads.
#if defined(MAGICK_PIXEL_BGRA)
constexpr bool kBlueFirst = true;
#else
constexpr bool kBlueFirst = false;
#endif
constexpr bool kSixteenBitBgra = std::is_same_v<MagickCore::Quantum, std::uint16_t> &&
                                 kBlueFirst && sizeof(MagickCore::PixelPacket) == 8;

// `count` pixels as blue, green, red bytes, each channel scaled as the
// library's exports and encoders scale it.
void ToBgrBytes(const MagickCore::PixelPacket* pixel, std::size_t count, std::uint8_t* out) {
  std::size_t done = 0;
#if defined(__SSE2__)
  if constexpr (kSixteenBitBgra) {
    // The library's ((q + 128) - ((q + 128) >> 8)) >> 8 in 16-bit lanes: the
    // sum saturates only where the result is 255 either way.
    const __m128i half = _mm_set1_epi16(128);
    const auto scale = [&](__m128i q) {
      const __m128i sum = _mm_adds_epu16(q, half);
      return _mm_srli_epi16(_mm_sub_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    alignas(16) std::uint8_t bgra[16];
    // Each pixel is stored with a fourth byte that the next pixel overwrites:
    // the loop leaves at least one pixel to the exact loop below.
    for (; done + 4 < count; done += 4) {
      const auto* source = reinterpret_cast<const __m128i*>(pixel + done);
      const __m128i bytes = _mm_packus_epi16(scale(_mm_loadu_si128(source)),
                                             scale(_mm_loadu_si128(source + 1)));
      _mm_store_si128(reinterpret_cast<__m128i*>(bgra), bytes);
      for (int i = 0; i < 4; ++i) std::memcpy(out + 3 * i, bgra + 4 * i, 4);
      out += 12;
    }
  }
#endif
  for (; done < count; ++done) {
    out[0] = MagickCore::ScaleQuantumToChar(pixel[done].blue);
    out[1] = MagickCore::ScaleQuantumToChar(pixel[done].green);
    out[2] = MagickCore::ScaleQuantumToChar(pixel[done].red);
    out += kBytesPerPixel;
  }
}

// Reads the picture's rows where the library keeps them: no copy when they
// are in memory.
class PixelReader {
 public:
  explicit PixelReader(const Magick::Image& image)
      : m_exception(MagickCore::AcquireExceptionInfo()),
        m_view(MagickCore::AcquireVirtualCacheView(image.constImage(), m_exception)) {}
  ~PixelReader() {
    if (m_view != nullptr) MagickCore::DestroyCacheView(m_view);
    MagickCore::DestroyExceptionInfo(m_exception);
  }
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  // The first `columns` pixels of row `y` as blue, green, red bytes, each
  // channel scaled exactly as the library's exports and encoders scale it.
  bool ExportRow(std::size_t y, std::size_t columns, std::uint8_t* destination) {
    if (m_view == nullptr) return false;
    const MagickCore::PixelPacket* pixel =
        MagickCore::GetCacheViewVirtualPixels(m_view, 0, ssize_t(y), columns, 1, m_exception);
    if (pixel == nullptr) return false;
    ToBgrBytes(pixel, columns, destination);
    return true;
  }

 private:
  MagickCore::ExceptionInfo* m_exception;
  MagickCore::CacheView* m_view;
};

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
                     U32(bytes, kImageSizeAt) == RowStride(1) && U32(bytes, kColoursUsedAt) == 0;
  if (!known) return std::nullopt;
  return bytes;
}

// The encoder's frame for the whole picture, from its file of the corner
// pixel; nothing when that file holds what this writer does not know how to
// place, or its pixel is not what the export gives.
std::optional<Frame> EncoderFrame(const Magick::Image& image, PixelReader& reader) {
  const std::optional<std::string> corner = EncodeCorner(image);
  if (!corner) return std::nullopt;
  const std::size_t pixelOffset = U32(*corner, kPixelOffsetAt);
  const std::uint32_t infoSize = U32(*corner, kInfoSizeAt);
  Frame frame;
  frame.header = corner->substr(0, pixelOffset);
  frame.trailer = corner->substr(pixelOffset + RowStride(1));
  frame.embeddedProfile = infoSize == 124 && U32(*corner, kColourSpaceAt) == kProfileEmbedded;
  if (frame.embeddedProfile ? U32(*corner, kProfileOffsetAt) != infoSize + RowStride(1) ||
                                  U32(*corner, kProfileSizeAt) != frame.trailer.size()
                            : !frame.trailer.empty()) {
    return std::nullopt;
  }
  std::uint8_t pixel[kBytesPerPixel] = {};
  if (!reader.ExportRow(0, 1, pixel) ||
      !std::equal(pixel, pixel + kBytesPerPixel, corner->begin() + std::ptrdiff_t(pixelOffset),
                  [](std::uint8_t a, char b) { return a == std::uint8_t(b); })) {
    return std::nullopt;
  }
  return frame;
}

// Sets the fields that follow from the picture's size; false when the file
// would be too large for them.
bool SizeFrame(Frame& frame, std::size_t columns, std::size_t rows) {
  const std::size_t imageSize = RowStride(columns) * rows;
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

bool WriteAllAt(int fd, const void* data, std::size_t length, off_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (length > 0) {
    const ssize_t written = pwrite(fd, bytes, length, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= std::size_t(written);
    offset += written;
  }
  return true;
}

// The rows, bottom row first, in blocks written in the file's order.
bool WriteRows(const Magick::Image& image, PixelReader& reader, int fd, off_t start) {
  const std::size_t columns = image.columns();
  const std::size_t rows = image.rows();
  const std::size_t stride = RowStride(columns);
  const std::size_t rowsPerBlock = std::clamp<std::size_t>(kBlockBytes / stride, 1, rows);
  std::vector<std::uint8_t> block(rowsPerBlock * stride, 0);  // padding stays zero
  for (std::size_t first = 0; first < rows; first += rowsPerBlock) {
    const std::size_t count = std::min(rowsPerBlock, rows - first);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t pictureRow = rows - 1 - (first + i);
      if (!reader.ExportRow(pictureRow, columns, block.data() + i * stride)) {
        return false;
      }
    }
    if (!WriteAllAt(fd, block.data(), count * stride, start + off_t(first * stride))) {
      return false;
    }
  }
  return true;
}

}  // namespace

BitmapRowsResult WriteBitmapRows(const Magick::Image& image, int fd) {
  const MagickCore::Image* picture = image.constImage();
  // What the encoder would turn into a palette, add alpha to or convert.
  if (picture->storage_class != MagickCore::DirectClass ||
      picture->matte != MagickCore::MagickFalse ||
      picture->colorspace != MagickCore::sRGBColorspace || image.columns() == 0 ||
      image.rows() == 0) {
    return BitmapRowsResult::Unsuitable;
  }
  PixelReader reader(image);
  std::optional<Frame> frame = EncoderFrame(image, reader);
  if (!frame || !SizeFrame(*frame, image.columns(), image.rows())) {
    return BitmapRowsResult::Unsuitable;
  }
  const off_t rowsStart = off_t(frame->header.size());
  const off_t trailerStart = rowsStart + off_t(RowStride(image.columns()) * image.rows());
  const bool written =
      WriteAllAt(fd, frame->header.data(), frame->header.size(), 0) &&
      WriteRows(image, reader, fd, rowsStart) &&
      WriteAllAt(fd, frame->trailer.data(), frame->trailer.size(), trailerStart);
  return written ? BitmapRowsResult::Written : BitmapRowsResult::Failed;
}
