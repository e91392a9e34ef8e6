// A picture scaled, keeping its aspect, to cover a screen, with its middle cut
// to exactly the screen's size.
//
// Threading: pure functions; any thread. Large pictures are scaled on two
// threads of the function's own.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "platform/host/qt/wallpaper/x11_root/mapped_bitmap.h"

namespace host::qt {

// From a picture already in memory, in QImage::Format_RGB32.
QImage CoverImage(const QImage& picture, int width, int height);

// From a mapped bitmap, reading only the part that is shown. A picture at
// least twice the screen's size is reduced in one pass, each screen pixel the
// mean of the picture's pixels under it; a smaller one is cut out and scaled
// smoothly. QImage::Format_RGB32; a null image when `width` or `height` is not
// positive.
QImage CoverImage(const MappedBitmap& bitmap, int width, int height);

// The same, written into `screen` (QImage::Format_RGB32, perhaps over memory
// of the caller's), whose size is the screen's; false when it cannot be.
bool CoverImageInto(const MappedBitmap& bitmap, QImage& screen);

// Each of `areas` of `screen` (one a monitor) covered by the whole picture as
// though it were a screen of its own; what no area shows is black. Areas
// lie inside `screen`; where they overlap, the later one shows.
bool CoverAreasInto(const MappedBitmap& bitmap, QImage& screen, const std::vector<QRect>& areas);
QImage CoverAreas(const QImage& picture, QSize size, const std::vector<QRect>& areas);

}  // namespace host::qt
