// The one bitmap the worker writes and makes the wallpaper.
//
// Threading: rotation worker only.
#pragma once

#include <fstream>
#include <string>

#include "rotation/wallpaper_change_lock.h"

// The bitmap every try writes and hands to the wallpaper call.
inline constexpr char WallpaperBitmapPath[] = "c:/windows/zidovarer.bmp";

// Waits for any other display's Brelo to finish its change, then holds the
// lock of changes until the returned object goes: take it before the
// conversion and keep it past the hand-over (see wallpaper_change_lock.h).
WallpaperChangeLock LockWallpaperChange();

// Converts the picture into the bitmap at `bitmapHostPath` through the image
// library (see ConvertPictureToBitmap); what the library spilled to disk is
// removed before it returns.
bool ConvertToBitmapAt(const std::string& picturePath, const std::string& bitmapHostPath);

// The same into WallpaperBitmapPath, at that path's place on this machine.
bool ConvertToWallpaperBitmap(const std::string& picturePath);

// Makes the last conversion's bitmap the one at WallpaperBitmapPath after a
// crash too; apart so that the wallpaper call need not wait for the disk.
void MakeWallpaperBitmapDurable();

// The bitmap now at WallpaperBitmapPath, held open while the stream lives: the
// next conversion's rename then does not free it (tens of milliseconds for a
// photo's bitmap) before the new one is handed over, but when this closes.
std::ifstream HoldWallpaperBitmap();

// Removes the temporary bitmaps a run that was killed or crashed mid-write left
// beside WallpaperBitmapPath; one another running copy is writing stays.
void RemoveLeftoverBitmaps();
