#include "rotation/wallpaper_bitmap.h"

#include "platform/winapi/paths.h"
#include "rotation/bitmap_conversion.h"

bool ConvertToWallpaperBitmap(const std::string& picturePath) {
  return ConvertPictureToBitmap(picturePath, winapi::HostPathFor(WallpaperBitmapPath));
}
