// Converts a picture into the bitmap the desktop shows as wallpaper.
//
// Threading: rotation worker only; the image library is started first
// (InitializeImageLibrary).
#pragma once

#include <string>

// Reads the JPEG picture at `picturePath` and writes it unchanged in size and
// colour as a BMP of 72x72 pixels per inch over `bitmapHostPath`, all at once.
// The bitmap is its header and pixel rows: no profile of the picture's goes in.
// What the library spilled to its temporary folder meanwhile is the caller's
// to remove: every object of the library's is gone when this returns.
// False when the picture is missing, not a regular file, not a JPEG, too large
// for the library's limits, or the bitmap could not be written; the file at
// `bitmapHostPath` is then left as it was.
bool ConvertPictureToBitmap(const std::string& picturePath, const std::string& bitmapHostPath);
