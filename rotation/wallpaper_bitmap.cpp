#include "rotation/wallpaper_bitmap.h"

#include "platform/winapi/paths.h"
#include "rotation/bitmap_conversion.h"
#include "rotation/replacement_file.h"

bool ConvertToWallpaperBitmap(const std::string& picturePath) {
  return ConvertPictureToBitmap(picturePath, winapi::HostPathFor(WallpaperBitmapPath));
}

void MakeWallpaperBitmapDurable() {
  ReplacementFile::MakeRenameDurable(winapi::HostPathFor(WallpaperBitmapPath));
}

void RemoveLeftoverBitmaps() {
  ReplacementFile::RemoveAbandoned(winapi::HostPathFor(WallpaperBitmapPath));
}
