// A BMP file read in place through a memory map: the pixels stay in the page
// cache the converter just filled, so a picture of any size costs no copy of
// its own.
//
// Threading: one object per thread; the pixel accessors are const and may be
// used from several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace host::qt {

// How the pixels of a row are stored.
enum class BitmapPixelFormat {
  Palette8,  // one byte, an index into the colour table
  Bgr24,     // blue, green, red
  Bgrx32,    // blue, green, red, unused (or alpha, ignored)
};

// Ends a memory map of `length` bytes.
struct UnmapFile {
  std::size_t length = 0;
  void operator()(void* address) const;
};

class MappedBitmap {
 public:
  // The bitmap at `path`, or nothing when the file cannot be mapped or is not
  // a BMP whose layout this reader knows (uncompressed 8-, 24- or 32-bit with
  // the usual channel order). A file shorter than its header claims is refused.
  static std::optional<MappedBitmap> Open(const std::string& path);

  int width() const { return m_width; }
  int height() const { return m_height; }
  BitmapPixelFormat format() const { return m_format; }

  // Row `y` counted from the top of the picture, whatever order the file keeps.
  const std::uint8_t* Row(int y) const {
    const int stored = m_bottomUp ? m_height - 1 - y : y;
    return m_pixels + std::size_t(stored) * m_stride;
  }
  // For Palette8: the colour of each index as 0x00RRGGBB (black past the table).
  const std::array<std::uint32_t, 256>& Palette() const { return m_palette; }

 private:
  MappedBitmap() = default;

  std::unique_ptr<void, UnmapFile> m_mapping;
  const std::uint8_t* m_pixels = nullptr;
  std::size_t m_stride = 0;
  int m_width = 0;
  int m_height = 0;
  bool m_bottomUp = true;
  BitmapPixelFormat m_format = BitmapPixelFormat::Bgr24;
  std::array<std::uint32_t, 256> m_palette{};
};

}  // namespace host::qt
