// Small pictures made by the tests with the image library.
#pragma once

#include <Magick++.h>

#include <string>

namespace testing_support {

// A gradient with detail in every row and column: every byte of a row counts,
// so a lost stretch or a wrong byte shows.
inline Magick::Image MakeNoisyPicture(std::size_t width, std::size_t height) {
  Magick::Image picture;
  picture.size(Magick::Geometry(width, height));
  picture.read("gradient:red-blue");
  picture.addNoise(Magick::UniformNoise);
  return picture;
}

// JPEG bytes of a `width` x `height` gradient.
inline std::string MakeJpegBytes(std::size_t width, std::size_t height, int quality = 85,
                                 bool progressive = false) {
  Magick::Image image;
  image.size(Magick::Geometry(width, height));
  image.read("gradient:red-blue");
  image.quality(quality);
  if (progressive) {
    image.interlaceType(Magick::PlaneInterlace);
  }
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

// The progressive JPEG with its third scan's spectral range made impossible:
// the decoder has set up the picture before it reaches that scan, then fails.
inline std::string WithBrokenThirdScan(std::string progressiveJpeg) {
  int scans = 0;
  for (std::size_t i = 0; i + 5 < progressiveJpeg.size(); ++i) {
    if (static_cast<unsigned char>(progressiveJpeg[i]) == 0xFF &&
        static_cast<unsigned char>(progressiveJpeg[i + 1]) == 0xDA && ++scans == 3) {
      const std::size_t components = static_cast<unsigned char>(progressiveJpeg[i + 4]);
      progressiveJpeg[i + 5 + 2 * components + 1] = static_cast<char>(0x70);  // end past 63
      break;
    }
  }
  return progressiveJpeg;
}

// The JPEG with an application segment (marker 0xFFE0 + `appNumber`) of
// `payload` put right after its start marker. `payload` fits in one segment.
inline std::string WithAppSegment(const std::string& jpeg, int appNumber, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  std::string segment = {'\xFF', static_cast<char>(0xE0 + appNumber),
                         static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The JPEG carrying an ICC profile of `size` bytes, split over APP2 segments
// the way cameras and editors embed one.
inline std::string WithIccProfile(std::string jpeg, std::size_t size) {
  constexpr std::size_t kChunk = 65519;  // what one segment holds after its tag
  std::string profile(size, '\0');
  for (int i = 0; i < 4; ++i) {
    profile[static_cast<std::size_t>(i)] = static_cast<char>((size >> (24 - 8 * i)) & 0xFF);
  }
  profile.replace(36, 4, "acsp");
  const std::size_t count = (size + kChunk - 1) / kChunk;
  // Inserted last chunk first, each right after the start marker: in order.
  for (std::size_t chunk = count; chunk-- > 0;) {
    std::string payload("ICC_PROFILE\0", 12);
    payload += static_cast<char>(chunk + 1);
    payload += static_cast<char>(count);
    payload += profile.substr(chunk * kChunk, kChunk);
    jpeg = WithAppSegment(jpeg, 2, payload);
  }
  return jpeg;
}

}  // namespace testing_support
