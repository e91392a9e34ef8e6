#include "rotation/pictures/bitmap_writing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/library_generation.h"

namespace {

constexpr char kBitmapCoder[] = "BMP";

// The name under which the open file `fd` can be opened again, when the
// system offers one that leads to that very file. It is made of a number
// alone, so the library finds no format, scene number or command in it.
std::optional<std::string> DescriptorPath(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat byName {};
  struct stat byDescriptor {};
  if (stat(path.c_str(), &byName) != 0 || fstat(fd, &byDescriptor) != 0 ||
      byName.st_dev != byDescriptor.st_dev || byName.st_ino != byDescriptor.st_ino) {
    return std::nullopt;
  }
  return path;
}

// Encodes the bitmap in memory and writes it into `fd`: twice the memory
// traffic, for systems without /proc or whose policy forbids that name. (A
// stream handed to the encoder was tried first: in a long-running process the
// encoder came to write elsewhere after the first picture.)
bool WriteBitmapThroughMemory(Magick::Image& image, int fd) {
  Magick::Blob encoded;
  try {
    image.write(&encoded);
  } catch (const Magick::Warning&) {
    // encoded; a warning does not undo it
  }
  // From the file's start, wherever the descriptor's offset stands.
  return encoded.length() > 0 && WriteBitmapBlock(fd, encoded.data(), encoded.length(), 0);
}

// What the bitmap stores besides the pixels: 72 pixels per inch, and no
// profile (the encoder would copy one behind the pixels, whatever the
// decoder kept).
void PrepareForBitmap(Magick::Image& image) {
  image.resolutionUnits(Magick::PixelsPerInchResolution);
  SetDensity(image, kBitmapPixelsPerInch);
  image.strip();
  image.magick(kBitmapCoder);
}

// Writes the prepared bitmap into the empty file `fd` by the encoder,
// straight into the file where it can reach it.
bool WriteBitmapByEncoder(Magick::Image& image, int fd) {
  const std::optional<std::string> path = DescriptorPath(fd);
  if (!path) {
    return WriteBitmapThroughMemory(image, fd);
  }
  try {
    image.write(std::string(kBitmapCoder) + ":" + *path);
  } catch (const Magick::Warning&) {
    // written; a warning does not undo it
  } catch (const Magick::Error&) {
    // A policy may forbid the name, or the disk may be full: start the file
    // again the other way, which fails too in the second case.
    return ftruncate(fd, 0) == 0 && WriteBitmapThroughMemory(image, fd);
  }
  return true;
}

// The encoder's header in the file `fd`, its unused colour end points
// cleared as in the row writer's headers.
bool ClearUnusedEndPointsInFile(int fd) {
  std::string header(EndPointsEnd(), '\0');
  const ssize_t read = pread(fd, header.data(), header.size(), 0);
  if (read != ssize_t(header.size())) return read >= 0;  // too short to have them
  const std::string encoders = header;
  ClearUnusedEndPoints(header);
  return header == encoders || WriteBitmapBlock(fd, header.data(), header.size(), 0);
}

// Writes the prepared bitmap into the empty file `fd`, never by a name that
// comes from outside: row by row where the encoder would write plain 24-bit
// rows, else by the encoder.
bool WriteBitmap(Magick::Image& image, int fd) {
  switch (WriteBitmapRows(image, fd)) {
    case BitmapRowsResult::Written: return true;
    case BitmapRowsResult::Failed: return false;
    case BitmapRowsResult::Unsuitable: break;
  }
  return WriteBitmapByEncoder(image, fd) && ClearUnusedEndPointsInFile(fd);
}

bool WriteCompleteBitmap(Magick::Image& image, int fd, bool rowsInFile) {
  PrepareForBitmap(image);
  if (rowsInFile) {
    const off_t rowsStart = off_t(UsualBitmapHeaderBytes());
    switch (WriteBitmapFrameAround(image, fd, rowsStart)) {
      case BitmapRowsResult::Written: return true;
      case BitmapRowsResult::Failed: return false;
      case BitmapRowsResult::Unsuitable: break;
    }
  }
  return ftruncate(fd, 0) == 0 && WriteBitmap(image, fd);
}

}  // namespace

bool CompleteBitmap(Magick::Image& image, int fd, bool rowsInFile) {
  try {
    return WriteCompleteBitmap(image, fd, rowsInFile);
  } catch (const Magick::Exception&) {
    // The encoder's own failure to write (a full disk, say, after its try by
    // the file's name) is the file's failure like any other.
    return false;
  }
}
