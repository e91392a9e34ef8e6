// The BMP file of a decoded picture written row by row straight into an open
// file, the same bytes as the image library's own BMP encoder writes, without
// its second full-size copy of the pixels.
//
// The header and trailer are the encoder's own (bitmap_frame.h). The rows are
// the pixels exported as blue, green, red bytes, bottom row first, each padded
// to four bytes with zeros. Pictures the encoder would store otherwise
// (palette, alpha, another colour space) are left to it.
//
// Threading: the functions keep no state; a picture is read by one thread at a time.
#pragma once

#include <sys/types.h>

#include <Magick++.h>

#include <cstddef>
#include <cstdint>

#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/library_generation.h"

enum class BitmapRowsResult {
  Written,     // the whole file, from its start
  Unsuitable,  // not written: the library's encoder must write this picture
  Failed,      // the file could not be written; its content is undefined
};

// Rows go out in blocks of about this size: few calls, and a block stays in
// the processor's cache between the export and the copy into the file.
inline constexpr std::size_t kBitmapBlockBytes = std::size_t{1} << 20;

// Writes `image`, whose format (BMP) and resolution are set already, into the
// empty file `fd`.
BitmapRowsResult WriteBitmapRows(const Magick::Image& image, int fd);

// Writes the header and trailer of `image` (format and resolution set) around
// its rows, which are in `fd` already from `rowsStart` on. Unsuitable when the
// encoder's header would not end at `rowsStart`, or when the encoder must
// write the picture.
BitmapRowsResult WriteBitmapFrameAround(const Magick::Image& image, int fd, off_t rowsStart);

// Whether the picture's pixels are stored as plain rows (direct colour, sRGB,
// no alpha): the only pictures written here.
bool HasPlainRows(const Magick::Image& image);

// `count` library pixels laid out as `layout` says, as blue, green, red
// bytes, each channel scaled exactly as the library's exports and encoders
// scale it.
void PixelsToBgrBytes(const PixelSample* pixels, const PixelLayout& layout, std::size_t count,
                      std::uint8_t* out);

// Writes `length` bytes at `offset` and starts them on their way to the disk;
// false on any failure.
bool WriteBitmapBlock(int fd, const void* data, std::size_t length, off_t offset);
