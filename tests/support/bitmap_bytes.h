// A file's bytes, and the image library's own BMP of a picture, for tests
// that compare the bitmaps Brelo writes with the encoder's; and a policy
// that keeps the encoder from opening the file by its descriptor's name.
#pragma once

#include <Magick++.h>

#include <fstream>
#include <iterator>
#include <string>

#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/library_generation.h"

namespace testing_support {

inline std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the conversion sets before it writes a bitmap: 72 dpi, BMP.
inline void PrepareForBitmap(Magick::Image& image) {
  image.resolutionUnits(Magick::PixelsPerInchResolution);
  SetDensity(image, kBitmapPixelsPerInch);
  image.magick("BMP");
}

// Attaches `bytes` to `image` as the profile `name`, unchecked, as a decoder
// keeps what a file carries.
inline void AttachProfileAsItIs(Magick::Image& image, const char* name, const std::string& bytes) {
  MagickCore::StringInfo* profile = MagickCore::AcquireStringInfo(bytes.size());
  MagickCore::SetStringInfoDatum(profile, reinterpret_cast<const unsigned char*>(bytes.data()));
#if defined(BRELO_IMAGE_LIBRARY_7)
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetImageProfile(image.image(), name, profile, exception);
  MagickCore::DestroyExceptionInfo(exception);
#else
  MagickCore::SetImageProfile(image.image(), name, profile);
#endif
  MagickCore::DestroyStringInfo(profile);
}

// The encoder's file of `image`, whose format is set already, with the
// colour end points that no reader uses cleared, as Brelo writes them.
inline std::string EncodersBitmap(const Magick::Image& image) {
  Magick::Image copy(image);
  Magick::Blob blob;
  copy.write(&blob);
  std::string bytes(static_cast<const char*>(blob.data()), blob.length());
  ClearUnusedEndPoints(bytes);
  return bytes;
}

// As a system policy may: the conversion then encodes the bitmap in memory.
// The policy stays for the rest of the process.
inline void ForbidDescriptorNamesToTheLibrary() {
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetMagickSecurityPolicy(
      "<policymap><policy domain=\"path\" rights=\"none\" pattern=\"/proc/*\"/></policymap>",
      exception);
  MagickCore::DestroyExceptionInfo(exception);
}

}  // namespace testing_support
