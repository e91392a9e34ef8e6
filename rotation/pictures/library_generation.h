// The one place where the image library's two generations differ for the
// conversion: 6 keeps a pixel as a record of four samples (blue, green, red,
// opacity), 7 as a run of as many samples as the picture has channels, in an
// order the picture's channel map gives. Everything else in the conversion
// reads pixels through the layout below and is the same on both.
//
// Threading: the functions keep no state.
#pragma once

#include <Magick++.h>

#include <cstddef>
#include <sys/types.h>

#if MagickLibVersion >= 0x700
#define BRELO_IMAGE_LIBRARY_7 1
#endif

// One sample of one channel, as the library stores it.
using PixelSample = MagickCore::Quantum;

// Where red, green and blue sit within a pixel, counted in samples, and how
// many samples a pixel takes.
struct PixelLayout {
  std::size_t samples = 0;
  std::size_t red = 0;
  std::size_t green = 0;
  std::size_t blue = 0;
  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// The layout of a colour photo as the JPEG reader leaves it: sRGB, no alpha.
PixelLayout PlainPhotoLayout();
// The layout of `image`'s pixels.
PixelLayout LayoutOf(const MagickCore::Image* image);
// The bytes of a colour photo's decoded pixels: the buffer its decode fills.
std::size_t PlainPhotoPixelBytes(std::size_t columns, std::size_t rows);

// Whether the picture carries an alpha channel.
bool HasAlpha(const MagickCore::Image* image);

// The pixels of a region, from the picture or through a view of it; null on failure.
const PixelSample* VirtualPixels(const MagickCore::Image* image, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception);
const PixelSample* VirtualPixels(MagickCore::CacheView* view, ssize_t x, ssize_t y,
                                 std::size_t columns, std::size_t rows,
                                 MagickCore::ExceptionInfo* exception);

// Sets the resolution stored with the picture, in its resolution units.
void SetDensity(Magick::Image& image, double perUnit);
