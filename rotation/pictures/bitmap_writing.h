// Writes the bitmap of a decoded picture into the file that replaces the
// wallpaper bitmap, never by a name that comes from outside: row by row where
// the library's encoder would write plain 24-bit rows, else by the encoder.
//
// Threading: rotation worker only.
#pragma once

#include <Magick++.h>

// Prepares the decoded `image` for the bitmap (72 pixels per inch, no
// profile, BMP) and writes its bitmap into `fd`. With `rowsInFile`, its rows
// are in `fd` already where the usual header ends (RowsWhileDecoding), and
// only the header and trailer are written; when the encoder would frame this
// picture otherwise, the file is emptied and written again from its start.
// False when the file could not be written; its content is then undefined.
bool CompleteBitmap(Magick::Image& image, int fd, bool rowsInFile);
