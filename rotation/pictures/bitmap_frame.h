// What the image library's BMP encoder writes around a picture's pixel rows:
// the header, and after the rows the colour profile it embeds, if any.
//
// It is the encoder's own: the picture's top-left pixel is encoded with all
// the picture's attributes, and only the fields that follow from the size are
// then set for the whole picture; and the colour end points that no reader
// uses are cleared (ClearUnusedEndPoints).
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

// Zeroes the colour end points of a header that declares the sRGB colour
// space: readers take them only for a calibrated one, and the library's
// generations fill them differently (6 with zeros, 7 with the picture's
// primaries), so the same picture gives the same file on both. Other headers
// stay as they are.
void ClearUnusedEndPoints(std::string& header);
// Where the end points of a header end: the header's bytes that
// ClearUnusedEndPoints needs.
std::size_t EndPointsEnd();

// The header's size for a picture as the JPEG reader leaves a colour photo:
// where the rows start in such a picture's file, known before it is decoded.
std::size_t UsualBitmapHeaderBytes();
