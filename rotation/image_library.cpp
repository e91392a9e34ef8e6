#include "rotation/image_library.h"

#include <Magick++.h>

namespace {

// Debian's policy values: pictures far beyond any screen still pass.
constexpr MagickCore::MagickSizeType kDefaultSideLimit = 16000;
constexpr MagickCore::MagickSizeType kDefaultAreaLimit = 128'000'000;
// Without a policy the library allows sides of about 2^60 pixels.
constexpr MagickCore::MagickSizeType kNoPolicySide = MagickCore::MagickSizeType{1} << 40;

}  // namespace

void InitializeImageLibrary(const char* argv0) {
  Magick::InitializeMagick(argv0);
  // A system policy stays in force as it is; only its absence is filled in.
  if (Magick::ResourceLimits::width() >= kNoPolicySide ||
      Magick::ResourceLimits::height() >= kNoPolicySide) {
    Magick::ResourceLimits::width(kDefaultSideLimit);
    Magick::ResourceLimits::height(kDefaultSideLimit);
    Magick::ResourceLimits::area(kDefaultAreaLimit);
  }
}
