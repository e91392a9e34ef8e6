// Reads a picture file's bytes for the image library.
//
// Threading: any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The whole content of the regular file at `path` (links followed), or nothing
// when it is missing, unreadable, not a regular file, empty or larger than
// `maxBytes`. A FIFO or device never blocks the caller.
std::optional<std::string> ReadPictureFile(const std::string& path, std::size_t maxBytes);
