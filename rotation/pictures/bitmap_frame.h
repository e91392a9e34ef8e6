// What the image library's BMP encoder writes around a picture's pixel rows:
// the header, and after the rows the colour profile it embeds, if any.
//
// It is the encoder's own: the picture's top-left pixel is encoded with all
// the picture's attributes, and only the fields that follow from the size are
// then set for the whole picture.
//
// Threading: rotation worker only.
#pragma once

#include <Magick++.h>

#include <cstddef>
#include <optional>
#include <string>

inline constexpr std::size_t kBitmapBytesPerPixel = 3;
// The resolution every bitmap is stored with.
inline constexpr double kBitmapPixelsPerInch = 72;

// A row's bytes in the file: three a pixel, padded to a multiple of four.
constexpr std::size_t BitmapRowStride(std::size_t columns) {
  return (columns * kBitmapBytesPerPixel + 3) / 4 * 4;
}

struct BitmapFrame {
  std::string header;   // the file's first bytes; the rows follow at once
  std::string trailer;  // after the rows
  bool embeddedProfile = false;
};

// The frame of `image`, whose format (BMP) and resolution are set already;
// nothing when the encoder would not store the picture as uncompressed 24-bit
// rows with no table of colours, or the file would be too large for a BMP.
std::optional<BitmapFrame> EncoderFrameOf(const Magick::Image& image);

// The header's size for a picture as the JPEG reader leaves a colour photo:
// where the rows start in such a picture's file, known before it is decoded.
std::size_t UsualBitmapHeaderBytes();
