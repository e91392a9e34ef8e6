// The PNG files of res/icons, compiled into the program.
//
// Threading: constant data; any thread, also during static initialisation.
#pragma once

#include <string_view>

namespace res {

// The bytes of the file `name` (such as "tray_icon_16.png"); empty when no
// such file was embedded.
std::string_view EmbeddedIconFile(std::string_view name);

}  // namespace res
