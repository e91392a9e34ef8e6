#include "rotation/pictures/bitmap_rows.h"

#include <fcntl.h>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// Whether the library's pixels are four 16-bit channels, blue first: the
// layout the vector conversion below reads.
#if defined(MAGICK_PIXEL_BGRA)
constexpr bool kBlueFirst = true;
#else
constexpr bool kBlueFirst = false;
#endif
constexpr bool kSixteenBitBgra = std::is_same_v<MagickCore::Quantum, std::uint16_t> &&
                                 kBlueFirst && sizeof(MagickCore::PixelPacket) == 8;

}  // namespace

void PixelsToBgrBytes(const MagickCore::PixelPacket* pixel, std::size_t count, std::uint8_t* out) {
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
    out += kBitmapBytesPerPixel;
  }
}

bool WriteBitmapBlock(int fd, const void* data, std::size_t length, off_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const off_t start = offset;
  std::size_t left = length;
  while (left > 0) {
    const ssize_t written = pwrite(fd, bytes, left, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    left -= std::size_t(written);
    offset += written;
  }
  // The disk starts on the block now, so the flush before the rename finds
  // little left to do. Only a start: an error here is the flush's to report.
  sync_file_range(fd, start, off_t(length), SYNC_FILE_RANGE_WRITE);
  return true;
}

bool HasPlainRows(const Magick::Image& image) {
  const MagickCore::Image* picture = image.constImage();
  return picture->storage_class == MagickCore::DirectClass &&
         picture->matte == MagickCore::MagickFalse &&
         picture->colorspace == MagickCore::sRGBColorspace && image.columns() > 0 &&
         image.rows() > 0;
}

namespace {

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

  // The first `columns` pixels of row `y` as blue, green, red bytes.
  bool ExportRow(std::size_t y, std::size_t columns, std::uint8_t* destination) {
    if (m_view == nullptr) return false;
    const MagickCore::PixelPacket* pixel =
        MagickCore::GetCacheViewVirtualPixels(m_view, 0, ssize_t(y), columns, 1, m_exception);
    if (pixel == nullptr) return false;
    PixelsToBgrBytes(pixel, columns, destination);
    return true;
  }

 private:
  MagickCore::ExceptionInfo* m_exception;
  MagickCore::CacheView* m_view;
};

// The rows, bottom row first, in blocks written in the file's order.
bool WriteRows(const Magick::Image& image, int fd, off_t start) {
  PixelReader reader(image);
  const std::size_t columns = image.columns();
  const std::size_t rows = image.rows();
  const std::size_t stride = BitmapRowStride(columns);
  const std::size_t rowsPerBlock = std::clamp<std::size_t>(kBitmapBlockBytes / stride, 1, rows);
  std::vector<std::uint8_t> block(rowsPerBlock * stride, 0);  // padding stays zero
  for (std::size_t first = 0; first < rows; first += rowsPerBlock) {
    const std::size_t count = std::min(rowsPerBlock, rows - first);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t pictureRow = rows - 1 - (first + i);
      if (!reader.ExportRow(pictureRow, columns, block.data() + i * stride)) {
        return false;
      }
    }
    if (!WriteBitmapBlock(fd, block.data(), count * stride, start + off_t(first * stride))) {
      return false;
    }
  }
  return true;
}

bool WriteFrame(const BitmapFrame& frame, const Magick::Image& image, int fd) {
  const off_t trailerStart =
      off_t(frame.header.size() + BitmapRowStride(image.columns()) * image.rows());
  return WriteBitmapBlock(fd, frame.header.data(), frame.header.size(), 0) &&
         WriteBitmapBlock(fd, frame.trailer.data(), frame.trailer.size(), trailerStart);
}

}  // namespace

BitmapRowsResult WriteBitmapRows(const Magick::Image& image, int fd) {
  // What the encoder would turn into a palette, add alpha to or convert.
  if (!HasPlainRows(image)) return BitmapRowsResult::Unsuitable;
  const std::optional<BitmapFrame> frame = EncoderFrameOf(image);
  if (!frame) return BitmapRowsResult::Unsuitable;
  const bool written = WriteRows(image, fd, off_t(frame->header.size())) &&
                       WriteFrame(*frame, image, fd);
  return written ? BitmapRowsResult::Written : BitmapRowsResult::Failed;
}

BitmapRowsResult WriteBitmapFrameAround(const Magick::Image& image, int fd, off_t rowsStart) {
  if (!HasPlainRows(image)) return BitmapRowsResult::Unsuitable;
  const std::optional<BitmapFrame> frame = EncoderFrameOf(image);
  if (!frame || off_t(frame->header.size()) != rowsStart) return BitmapRowsResult::Unsuitable;
  return WriteFrame(*frame, image, fd) ? BitmapRowsResult::Written : BitmapRowsResult::Failed;
}
