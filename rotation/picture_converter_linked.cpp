// The image library linked into the executable: tests and benchmarks.
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/picture_converter.h"
#include "rotation/pictures/bitmap_conversion.h"
#include "rotation/pictures/image_library.h"

bool StartPictureConverter() {
  InitializeImageLibrary(nullptr, winapi::ProcessTemporaryFolder());
  // Nothing is loaded at run time, so there is no load failure to report.
  return true;
}

bool ConvertPictureThroughLibrary(const std::string& picturePath,
                                  const std::string& bitmapHostPath) {
  // Goes straight to the conversion, with no record kept of whether the start ran.
  return ConvertPictureToBitmap(picturePath, bitmapHostPath);
}
