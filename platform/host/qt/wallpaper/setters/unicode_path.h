// File paths as D-Bus text.
//
// Threading: any thread.
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace host::qt {

// The path as Unicode text, or nothing when its bytes are not UTF-8: D-Bus
// carries only UTF-8, and a path re-spelt with replacement characters would
// name another file.
std::optional<QString> PathAsUnicode(const std::string& path);

}  // namespace host::qt
