// Icons: the program's icon resources, loaded by identifier.
//
// Threading: resources are registered during static initialisation and never
// change afterwards; any thread may load them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/winapi/types.h"

// The shared icon of the resource, or null when the module has none of that
// identifier. Shared icons are never destroyed.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

namespace winapi {

// One icon resource: the same picture as PNG files in several sizes.
struct IconResource {
  UINT id;
  std::vector<std::string_view> pngImages;
};

// Registers an icon resource of the program; returns true so it can
// initialise a static.
bool RegisterIconResource(UINT id, std::vector<std::string_view> pngImages);
// The resource behind an icon handle, for the host to show it; null for an
// unknown handle.
const IconResource* IconResourceOf(HICON icon);
// The program's own icon: its icon resource of the lowest identifier, which
// the desktop shows for a window of the program that set no icon of its own,
// as Windows shows a program's first icon; null when it has none.
const IconResource* ProgramIconResource();

}  // namespace winapi
