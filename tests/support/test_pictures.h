// Small pictures made by the tests with the image library.
#pragma once

#include <Magick++.h>

#include <string>

namespace testing_support {

// JPEG bytes of a `width` x `height` gradient.
inline std::string MakeJpegBytes(std::size_t width, std::size_t height, int quality = 85) {
  Magick::Image image;
  image.size(Magick::Geometry(width, height));
  image.read("gradient:red-blue");
  image.quality(quality);
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// JPEG bytes of a grey `width` x `height` gradient: one channel, which the
// library decodes into a picture with a table of colours.
inline std::string MakeGreyJpegBytes(std::size_t width, std::size_t height) {
  Magick::Image image;
  image.size(Magick::Geometry(width, height));
  image.read("gradient:black-white");
  image.colorSpace(Magick::GRAYColorspace);
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

inline std::string MakePngBytes(std::size_t width, std::size_t height) {
  Magick::Image image(Magick::Geometry(width, height), Magick::Color("green"));
  image.magick("PNG");
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// The JPEG with its frame header claiming `width` x `height` instead.
inline std::string WithClaimedSize(std::string jpeg, unsigned width, unsigned height) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  }
  return jpeg;
}

}  // namespace testing_support
