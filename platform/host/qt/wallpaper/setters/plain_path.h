// Paths that a compositor's command line reads as they are.
//
// Threading: pure.
#pragma once

#include <string>

namespace host::qt {

// True for an absolute path of ASCII letters, digits and "/._-+@%=:" alone.
// Compositor commands split at blanks, ';' and ',', read quotes and escapes,
// and may expand a path as a shell word; such a path needs none of that.
bool IsPlainAbsolutePath(const std::string& path);

}  // namespace host::qt
