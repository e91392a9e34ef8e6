#include "rotation/wallpaper_bitmap.h"

#include <filesystem>

#include "platform/winapi/paths.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/picture_converter.h"
#include "rotation/replacement_file.h"

WallpaperChangeLock LockWallpaperChange() {
  // Beside the bitmap it guards: whoever shares the bitmap shares the lock.
  return WallpaperChangeLock(
      std::filesystem::path(winapi::HostPathFor(WallpaperBitmapPath)).replace_extension(".lock").string());
}

bool ConvertToBitmapAt(const std::string& picturePath, const std::string& bitmapHostPath) {
  const bool converted = ConvertPictureThroughLibrary(picturePath, bitmapHostPath);
  // Whatever the library spilled to disk (the pixel cache of a big picture)
  // goes with the try, however it ended.
  winapi::EmptyProcessTemporaryFolder();
  return converted;
}

bool ConvertToWallpaperBitmap(const std::string& picturePath) {
  return ConvertToBitmapAt(picturePath, winapi::HostPathFor(WallpaperBitmapPath));
}

std::ifstream HoldWallpaperBitmap() {
  return std::ifstream(winapi::HostPathFor(WallpaperBitmapPath), std::ios::binary);
}

void MakeWallpaperBitmapDurable() {
  ReplacementFile::MakeRenameDurable(winapi::HostPathFor(WallpaperBitmapPath));
}

void RemoveLeftoverBitmaps() {
  ReplacementFile::RemoveAbandoned(winapi::HostPathFor(WallpaperBitmapPath));
}
