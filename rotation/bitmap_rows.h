// The BMP file of a decoded picture written row by row straight into an open
// file, the same bytes as the image library's own BMP encoder writes, without
// its second full-size copy of the pixels.
//
// The header (and an embedded colour profile, if any) is the encoder's own:
// it encodes the picture's top-left pixel with all the picture's attributes,
// and only the fields that follow from the size are set for the whole
// picture. The rows are the pixels exported as blue, green, red bytes,
// bottom row first, each padded to four bytes with zeros. Pictures the
// encoder would store otherwise (palette, alpha, another colour space) are
// left to it.
//
// Threading: rotation worker only.
#pragma once

#include <Magick++.h>

enum class BitmapRowsResult {
  Written,     // the whole file, from its start
  Unsuitable,  // not written: the library's encoder must write this picture
  Failed,      // the file could not be written; its content is undefined
};

// Writes `image`, whose format (BMP) and resolution are set already, into the
// empty file `fd`.
BitmapRowsResult WriteBitmapRows(const Magick::Image& image, int fd);
