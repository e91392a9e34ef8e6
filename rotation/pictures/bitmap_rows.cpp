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

constexpr bool kSixteenBitSamples = std::is_same_v<PixelSample, std::uint16_t>;

std::uint8_t SampleToByte(PixelSample sample) { return MagickCore::ScaleQuantumToChar(sample); }

#if defined(__SSE2__)
// The library's ((q + 128) - ((q + 128) >> 8)) >> 8 in 16-bit lanes: the sum
// saturates only where the result is 255 either way.
__m128i SixteenBitSamplesToBytes(__m128i samples) {
  const __m128i sum = _mm_adds_epu16(samples, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_sub_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
}

__m128i LoadSamples(const PixelSample* samples) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

// Pixels of four 16-bit samples, blue first (generation 6): four at a time.
// Each pixel is stored with a fourth byte that the next pixel overwrites, so
// the loop leaves at least one pixel to the caller's exact loop.
std::size_t BgraPixelsToBgrBytes(const PixelSample* pixel, std::size_t count, std::uint8_t* out) {
  alignas(16) std::uint8_t bgra[16];
  std::size_t done = 0;
  for (; done + 4 < count; done += 4) {
    const PixelSample* source = pixel + 4 * done;
    const __m128i bytes = _mm_packus_epi16(SixteenBitSamplesToBytes(LoadSamples(source)),
                                           SixteenBitSamplesToBytes(LoadSamples(source + 8)));
    _mm_store_si128(reinterpret_cast<__m128i*>(bgra), bytes);
    for (int i = 0; i < 4; ++i) std::memcpy(out + 3 * i, bgra + 4 * i, 4);
    out += 12;
  }
  return done;
}

// Pixels of three 16-bit samples, red first (generation 7): eight at a time,
// scaled as vectors, then turned from red-first to blue-first bytes.
std::size_t RgbPixelsToBgrBytes(const PixelSample* pixel, std::size_t count, std::uint8_t* out) {
  alignas(16) std::uint8_t rgb[32];
  std::size_t done = 0;
  for (; done + 8 <= count; done += 8) {
    const PixelSample* source = pixel + 3 * done;
    const __m128i first = _mm_packus_epi16(SixteenBitSamplesToBytes(LoadSamples(source)),
                                           SixteenBitSamplesToBytes(LoadSamples(source + 8)));
    const __m128i last = SixteenBitSamplesToBytes(LoadSamples(source + 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(rgb), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(rgb + 16), _mm_packus_epi16(last, last));
    for (int i = 0; i < 8; ++i) {
      out[0] = rgb[3 * i + 2];
      out[1] = rgb[3 * i + 1];
      out[2] = rgb[3 * i];
      out += 3;
    }
  }
  return done;
}
#endif

// The pixels the vector loops above can take, from the start of the run.
std::size_t FastPixelsToBgrBytes(const PixelSample* pixel, const PixelLayout& layout,
                                 std::size_t count, std::uint8_t* out) {
#if defined(__SSE2__)
  if constexpr (kSixteenBitSamples) {
    if (layout == PixelLayout{4, 2, 1, 0}) return BgraPixelsToBgrBytes(pixel, count, out);
    if (layout == PixelLayout{3, 0, 1, 2}) return RgbPixelsToBgrBytes(pixel, count, out);
  }
#endif
  (void)pixel, (void)layout, (void)count, (void)out;
  return 0;
}

}  // namespace

void PixelsToBgrBytes(const PixelSample* pixel, const PixelLayout& layout, std::size_t count,
                      std::uint8_t* out) {
  const std::size_t done = FastPixelsToBgrBytes(pixel, layout, count, out);
  out += done * kBitmapBytesPerPixel;
  for (const PixelSample* at = pixel + done * layout.samples; at != pixel + count * layout.samples;
       at += layout.samples) {
    out[0] = SampleToByte(at[layout.blue]);
    out[1] = SampleToByte(at[layout.green]);
    out[2] = SampleToByte(at[layout.red]);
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
  return picture->storage_class == MagickCore::DirectClass && !HasAlpha(picture) &&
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
        m_view(MagickCore::AcquireVirtualCacheView(image.constImage(), m_exception)),
        m_layout(LayoutOf(image.constImage())) {}
  ~PixelReader() {
    if (m_view != nullptr) MagickCore::DestroyCacheView(m_view);
    MagickCore::DestroyExceptionInfo(m_exception);
  }
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  // The first `columns` pixels of row `y` as blue, green, red bytes.
  bool ExportRow(std::size_t y, std::size_t columns, std::uint8_t* destination) {
    if (m_view == nullptr) return false;
    const PixelSample* pixel = VirtualPixels(m_view, 0, ssize_t(y), columns, 1, m_exception);
    if (pixel == nullptr) return false;
    PixelsToBgrBytes(pixel, m_layout, columns, destination);
    return true;
  }

 private:
  MagickCore::ExceptionInfo* m_exception;
  MagickCore::CacheView* m_view;
  const PixelLayout m_layout;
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
