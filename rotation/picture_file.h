// Reads a picture file's bytes for the image library.
//
// Threading: any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct PictureBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// The whole content of the regular file at `path` (links followed), or nothing
// when it is missing, unreadable, not a regular file, empty or larger than
// `maxBytes`. A FIFO or device never blocks the caller. `path` may be longer
// than the system opens at once: any path a scan lists can be read.
std::optional<PictureBytes> ReadPictureFile(const std::string& path, std::size_t maxBytes);
