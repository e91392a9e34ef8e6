// What several benchmarks make before they measure: a temporary folder and
// the 6000x4000 photograph-like JPEG they convert and show.
#pragma once

#include <stdlib.h>

#include <Magick++.h>

#include <filesystem>
#include <string>

namespace bench_files {

// A new folder "brelo-<what>-XXXXXX" in the system's temporary folder.
inline std::string MakeTempFolder(const std::string& what) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("brelo-" + what + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

// A 24 MP JPEG at quality 90 with detail all over, like a phone photograph.
inline void MakePhoto(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Magick::Image image;
  image.size(Magick::Geometry(6000, 4000));
  image.read("plasma:fractal");
  image.quality(90);
  image.write(std::string("JPEG:") + path);
}

}  // namespace bench_files
