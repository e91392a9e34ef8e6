// Whether a graphical session is there to run in.
//
// Threading: call once at start, before the host is made.
#pragma once

#include <optional>
#include <string>

namespace host::qt {

// Null when a display can be reached; else one line saying why not.
std::optional<std::string> MissingDisplayReason();

}  // namespace host::qt
