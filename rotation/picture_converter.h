// The image library as the worker reaches it. The program loads it, with the
// ten libraries it needs, only when the worker starts: they then cost the
// icon's start nothing, and run on the worker's core. Tests link it in.
//
// Threading: rotation worker only.
#pragma once

#include <string>

// Makes the image library ready (see InitializeImageLibrary), its temporary
// files in the process's own folder; false, with the reason on stderr, when
// it cannot be loaded. Later calls change nothing.
bool StartPictureConverter();

// ConvertPictureToBitmap, through the started library; false when none was started.
bool ConvertPictureThroughLibrary(const std::string& picturePath,
                                  const std::string& bitmapHostPath);
