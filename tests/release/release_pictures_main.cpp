// Writes a set of JPEG pictures, or converts such a set into bitmaps, so that
// the bitmaps of two builds (on two releases of the system, with two
// generations of the image library) can be compared byte for byte.
//   brelo_release_pictures write FOLDER           the pictures, FOLDER/<case>.jpg
//   brelo_release_pictures convert FOLDER OUT     OUT/<case>.bmp, or none when refused
// Each conversion prints "<case> converted" or "<case> refused".
#include <Magick++.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/bitmap_conversion.h"
#include "rotation/pictures/image_library.h"
#include "tests/support/test_pictures.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

std::string JpegOf(Magick::Image image, int quality = 90) {
  image.quality(quality);
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

std::string InColourSpace(std::size_t width, std::size_t height, Magick::ColorspaceType space) {
  Magick::Image image = MakeNoisyPicture(width, height);
  image.colorSpace(space);
  return JpegOf(image);
}

// An Exif segment whose only tag turns the picture a quarter: the bitmap
// keeps the pixels as they are stored.
std::string WithQuarterTurnTag(const std::string& jpeg) {
  const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0",
                         32);
  return WithAppSegment(jpeg, 1, exif);
}

struct Picture {
  std::string name;
  std::string bytes;
};

std::vector<Picture> Pictures() {
  const std::string colour = JpegOf(MakeNoisyPicture(2001, 700));
  return {
      {"colour-1x1", JpegOf(MakeNoisyPicture(1, 1))},
      {"colour-37x23", JpegOf(MakeNoisyPicture(37, 23))},
      {"colour-2001x700", colour},
      {"photo-4000x3000", JpegOf(MakeNoisyPicture(4000, 3000), 85)},
      {"progressive-999x333", MakeJpegBytes(999, 333, 85, true)},
      {"icc-profile", WithIccProfile(JpegOf(MakeNoisyPicture(333, 222)), 200000)},
      {"quarter-turn-tag", WithQuarterTurnTag(JpegOf(MakeNoisyPicture(120, 80)))},
      {"grey-35x21", InColourSpace(35, 21, Magick::GRAYColorspace)},
      {"cmyk-31x19", InColourSpace(31, 19, Magick::CMYKColorspace)},
      {"truncated", colour.substr(0, colour.size() * 2 / 3)},
      {"bomb-claims-60000x60000", WithClaimedSize(MakeJpegBytes(64, 64), 60000, 60000)},
      {"too-wide-claims-17000x20", WithClaimedSize(JpegOf(MakeNoisyPicture(16000, 20)), 17000, 20)},
      {"png-named-jpg", MakePngBytes(20, 10)},
  };
}

int WritePictures(const fs::path& folder) {
  fs::create_directories(folder);
  for (const Picture& picture : Pictures()) {
    std::ofstream(folder / (picture.name + ".jpg"), std::ios::binary) << picture.bytes;
  }
  return 0;
}

int ConvertPictures(const fs::path& folder, const fs::path& out) {
  fs::create_directories(out);
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(folder)) pictures.push_back(entry.path());
  std::sort(pictures.begin(), pictures.end());
  for (const fs::path& picture : pictures) {
    const std::string name = picture.stem().string();
    const bool converted =
        ConvertPictureToBitmap(picture.string(), (out / (name + ".bmp")).string());
    std::printf("%s %s\n", name.c_str(), converted ? "converted" : "refused");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitializeImageLibrary(argv[0], winapi::ProcessTemporaryFolder());
  const std::string command = argc > 1 ? argv[1] : "";
  int status = 2;
  if (command == "write" && argc == 3) {
    status = WritePictures(argv[2]);
  } else if (command == "convert" && argc == 4) {
    status = ConvertPictures(argv[2], argv[3]);
  } else {
    std::fprintf(stderr, "usage: %s write FOLDER | convert FOLDER OUT\n", argv[0]);
  }
  winapi::RemoveProcessTemporaryFolder();
  return status;
}
