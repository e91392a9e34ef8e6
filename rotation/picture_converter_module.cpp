// The entry points of the loadable module that holds the image library's
// part of the program (see picture_converter.h). Plain C functions: nothing
// thrown crosses into the program.
#include <exception>
#include <string>

#include "rotation/pictures/bitmap_conversion.h"
#include "rotation/pictures/image_library.h"

extern "C" {

__attribute__((visibility("default"))) bool brelo_start_image_library(
    const char* temporaryFolder) {
  try {
    InitializeImageLibrary(nullptr, temporaryFolder);
    return true;
  } catch (...) {
    return false;
  }
}

__attribute__((visibility("default"))) bool brelo_convert_picture(const char* picturePath,
                                                                  const char* bitmapHostPath) {
  try {
    return ConvertPictureToBitmap(picturePath, bitmapHostPath);
  } catch (...) {
    return false;
  }
}

}  // extern "C"
