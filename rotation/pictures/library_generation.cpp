/*
 * Builds one of two versions of the same functions, chosen by BRELO_IMAGE_LIBRARY_7, so that
 * callers can walk pixels as a flat run of samples on either generation. A caller takes a layout,
 * gets a sample pointer from VirtualPixels and steps by the layout's sample count.
 */
#include "rotation/pictures/library_generation.h"

#include <cstddef>

#if defined(BRELO_IMAGE_LIBRARY_7)

PixelLayout PlainPhotoLayout() { return PixelLayout{3, 0, 1, 2}; }

// Comes from the picture's own channel map, so a picture with a fourth channel compares unequal to
// PlainPhotoLayout(), and RowsWhileDecoding::Finish() then returns false.
PixelLayout LayoutOf(const MagickCore::Image* image) {
  const auto offset = [&](MagickCore::PixelChannel channel) {
    return std::size_t(image->channel_map[channel].offset);
  };
  return PixelLayout{std::size_t(image->number_channels), offset(MagickCore::RedPixelChannel),
                     offset(MagickCore::GreenPixelChannel), offset(MagickCore::BluePixelChannel)};
}

bool HasAlpha(const MagickCore::Image* image) {
  return image->alpha_trait != MagickCore::UndefinedPixelTrait;
}

const PixelSample* VirtualPixels(const MagickCore::Image* image, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception) {
  return MagickCore::GetVirtualPixels(image, x, y, columns, rows, exception);
}

const PixelSample* VirtualPixels(MagickCore::CacheView* view, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception) {
  return MagickCore::GetCacheViewVirtualPixels(view, x, y, columns, rows, exception);
}

void SetDensity(Magick::Image& image, double perUnit) {
  image.density(Magick::Point(perUnit, perUnit));
}

#else

namespace {

// Turns a byte offset within a record into a count of samples: with two-byte samples, byte 4 is
// sample 2.
constexpr std::size_t SampleAt(std::size_t byteOffset) { return byteOffset / sizeof(PixelSample); }

// Records of samples only, so a run of them is a run of samples.
static_assert(sizeof(MagickCore::PixelPacket) % sizeof(PixelSample) == 0);

}  // namespace

PixelLayout PlainPhotoLayout() {
  return PixelLayout{SampleAt(sizeof(MagickCore::PixelPacket)),
                     SampleAt(offsetof(MagickCore::PixelPacket, red)),
                     SampleAt(offsetof(MagickCore::PixelPacket, green)),
                     SampleAt(offsetof(MagickCore::PixelPacket, blue))};
}

// Every picture has the same record here, so a comparison with PlainPhotoLayout() always holds.
PixelLayout LayoutOf(const MagickCore::Image*) { return PlainPhotoLayout(); }

bool HasAlpha(const MagickCore::Image* image) { return image->matte != MagickCore::MagickFalse; }

const PixelSample* VirtualPixels(const MagickCore::Image* image, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception) {
  return reinterpret_cast<const PixelSample*>(
      MagickCore::GetVirtualPixels(image, x, y, columns, rows, exception));
}

const PixelSample* VirtualPixels(MagickCore::CacheView* view, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception) {
  return reinterpret_cast<const PixelSample*>(
      MagickCore::GetCacheViewVirtualPixels(view, x, y, columns, rows, exception));
}

// Geometry takes whole numbers here, so the fraction is cut off: 37.8 is stored as 37.
void SetDensity(Magick::Image& image, double perUnit) {
  image.density(Magick::Geometry(std::size_t(perUnit), std::size_t(perUnit)));
}

#endif

// RowsWhileDecoding hands this size to its buffer watch, so it must follow the layout WriteBlock
// steps by: 6000 x 4000 pixels of four two-byte samples take 192,000,000 bytes.
std::size_t PlainPhotoPixelBytes(std::size_t columns, std::size_t rows) {
  return columns * rows * PlainPhotoLayout().samples * sizeof(PixelSample);
}
