/*
 * Opens a BMP file as a read-only mapping and works out where its pixel rows lie, without copying
 * them. The header is read first, then the pixel layout is matched against the few known ones,
 * then a palette is loaded if the layout needs one. Last, the row size and the extent of the
 * pixels are checked against the file's size. Each step relies on the checks before it, and a file
 * that fails one gives nothing.
 */
#include "platform/host/qt/wallpaper/x11_root/mapped_bitmap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace host::qt {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;  // the smallest header with 32-bit sizes
constexpr std::uint32_t kUncompressed = 0;    // BI_RGB
constexpr std::uint32_t kBitFields = 3;       // BI_BITFIELDS
// At 54 bytes this is both where the colour masks start and the smallest file whose header fields
// can be read.
constexpr std::size_t kMaskOffset = kFileHeaderBytes + kInfoHeaderBytes;

// Put together byte by byte, since BMP fields are little-endian and need not be aligned: the width
// sits at offset 18.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::int32_t I32(const std::uint8_t* p) { return std::int32_t(U32(p)); }

// The header fields this reader looks at.
struct Header {
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  std::int32_t width = 0;
  // Negative when the rows are stored from the top down.
  std::int32_t height = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
};

std::optional<Header> ReadHeader(const std::uint8_t* file, std::size_t size) {
  if (size < kMaskOffset || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  Header header;
  header.pixelOffset = U32(file + 10);
  header.infoSize = U32(file + 14);
  header.width = I32(file + 18);
  header.height = I32(file + 22);
  header.bitCount = U16(file + 28);
  header.compression = U32(file + 30);
  header.coloursUsed = U32(file + 46);
  // 12-byte headers (16-bit sizes) are older than any writer of today.
  if (header.infoSize < kInfoHeaderBytes || header.infoSize > size - kFileHeaderBytes) {
    return std::nullopt;
  }
  return header;
}

// The format of a layout this reader knows, or nothing.
std::optional<BitmapPixelFormat> PixelFormat(const Header& header, const std::uint8_t* file,
                                             std::size_t size) {
  // The masks are looked at only for other compression values.
  if (header.compression == kUncompressed) {
    switch (header.bitCount) {
      case 8: return BitmapPixelFormat::Palette8;
      case 24: return BitmapPixelFormat::Bgr24;
      case 32: return BitmapPixelFormat::Bgrx32;
      default: return std::nullopt;
    }
  }
  // Masks in the usual byte order read like the uncompressed 32-bit layout.
  const bool usualMasks = header.bitCount == 32 && size >= kMaskOffset + 12 &&
                          U32(file + kMaskOffset) == 0x00ff0000 &&
                          U32(file + kMaskOffset + 4) == 0x0000ff00 &&
                          U32(file + kMaskOffset + 8) == 0x000000ff;
  if (header.compression == kBitFields && usualMasks) return BitmapPixelFormat::Bgrx32;
  return std::nullopt;
}

bool ReadPalette(const Header& header, const std::uint8_t* file, std::size_t size,
                 std::array<std::uint32_t, 256>& palette) {
  // The palette follows the info header, whose size varies, so its start is computed rather than
  // fixed.
  const std::size_t start = kFileHeaderBytes + header.infoSize;
  // Zero means a full palette of 256, and a larger count is cut to what an 8-bit index can reach.
  const std::size_t count =
      header.coloursUsed == 0 || header.coloursUsed > 256 ? 256 : header.coloursUsed;
  if (start + count * 4 > size) return false;
  // Entries are stored blue, green, red, unused: the bytes 10 20 30 00 (hex) become 0x00302010,
  // with blue lowest.
  for (std::size_t i = 0; i < count; ++i) palette[i] = U32(file + start + 4 * i) & 0x00ffffff;
  return true;
}

}  // namespace

// munmap() needs the length as well as the address, so the deleter carries it.
void UnmapFile::operator()(void* address) const { ::munmap(address, length); }

std::optional<MappedBitmap> MappedBitmap::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  // An empty file is refused here because mmap() fails on a length of zero.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  const std::size_t size = regular ? std::size_t(info.st_size) : 0;
  // Populated at once: one call instead of a page fault for every 4 KiB read.
  void* address = regular ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
                          : MAP_FAILED;
  ::close(fd);
  if (address == MAP_FAILED) return std::nullopt;

  MappedBitmap bitmap;
  // Owned from here on, so each early return below unmaps the file. The mapping stays valid though
  // the descriptor is closed.
  bitmap.m_mapping = std::unique_ptr<void, UnmapFile>(address, UnmapFile{size});
  const auto* file = static_cast<const std::uint8_t*>(address);
  const std::optional<Header> header = ReadHeader(file, size);
  // INT_MIN has no positive counterpart in an int, so it must go before the height is negated
  // below.
  if (!header || header->width <= 0 || header->height == 0 || header->height == INT_MIN) {
    return std::nullopt;
  }
  const std::optional<BitmapPixelFormat> format = PixelFormat(*header, file, size);
  if (!format) return std::nullopt;
  if (*format == BitmapPixelFormat::Palette8 &&
      !ReadPalette(*header, file, size, bitmap.m_palette)) {
    return std::nullopt;
  }

  bitmap.m_width = header->width;
  bitmap.m_height = header->height < 0 ? -header->height : header->height;
  bitmap.m_bottomUp = header->height > 0;
  bitmap.m_format = *format;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 words, so 16 bytes for 15 of colour.
  bitmap.m_stride = (std::size_t(bitmap.m_width) * header->bitCount + 31) / 32 * 4;
  // Every row must lie inside the file: a short file is refused, never read past.
  const std::size_t pixelBytes = bitmap.m_stride * std::size_t(bitmap.m_height);
  // Dividing back shows whether the product wrapped; the stride is not zero, as the width is
  // positive. The offset is compared first, so that subtracting it from the size cannot wrap.
  if (header->pixelOffset > size || pixelBytes / bitmap.m_stride != std::size_t(bitmap.m_height) ||
      pixelBytes > size - header->pixelOffset) {
    return std::nullopt;
  }
  // Points into the mapping, so it is valid only as long as the mapping is held.
  bitmap.m_pixels = file + header->pixelOffset;
  return bitmap;
}

}  // namespace host::qt
