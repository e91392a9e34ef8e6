#include "rotation/bitmap_conversion.h"

#include <Magick++.h>

#include "rotation/picture_file.h"
#include "rotation/replacement_file.h"

namespace {

// Far above any photograph's file size, far below what would strain memory.
constexpr std::size_t kMaxPictureBytes = 64u * 1024u * 1024u;

// The picture's bytes are always decoded as JPEG: its name never picks a coder,
// a frame, a crop or a command, and other content fails instead of being sniffed.
constexpr char kPictureCoder[] = "JPEG";

// Reads `blob` into `image` as JPEG. A warning (a truncated file, say) that
// still leaves a picture is accepted; anything else throws.
void ReadJpeg(Magick::Image& image, const Magick::Blob& blob) {
  image.magick(kPictureCoder);
  try {
    image.read(blob);
  } catch (const Magick::Warning&) {
    if (!image.isValid()) {
      throw;
    }
  }
}

// The header's size against the library's limits, before any pixel is decoded,
// so a small file claiming a gigantic picture is refused at once.
bool FitsImageLimits(const Magick::Blob& blob) {
  Magick::Image probe;
  probe.magick(kPictureCoder);
  try {
    probe.ping(blob);
  } catch (const Magick::Warning&) {
    // the header was read; the size below decides
  }
  const MagickCore::MagickSizeType columns = probe.columns();
  const MagickCore::MagickSizeType rows = probe.rows();
  return columns > 0 && rows > 0 && columns <= Magick::ResourceLimits::width() &&
         rows <= Magick::ResourceLimits::height() &&
         columns * rows <= Magick::ResourceLimits::area();
}

void WriteBitmap(Magick::Image& image, const std::string& path) {
  image.resolutionUnits(Magick::PixelsPerInchResolution);
  image.density(Magick::Geometry(72, 72));
  image.magick("BMP");
  try {
    // The explicit format keeps the library from reading anything into the name.
    image.write(std::string("BMP:") + path);
  } catch (const Magick::Warning&) {
    // written; a warning does not undo it
  }
}

}  // namespace

bool ConvertPictureToBitmap(const std::string& picturePath, const std::string& bitmapHostPath) {
  std::optional<std::string> bytes = ReadPictureFile(picturePath, kMaxPictureBytes);
  if (!bytes) {
    return false;
  }
  try {
    Magick::Blob blob(bytes->data(), bytes->size());
    bytes.reset();
    if (!FitsImageLimits(blob)) {
      return false;
    }
    ReplacementFile bitmap(bitmapHostPath);
    if (!bitmap.IsOpen()) {
      return false;
    }
    Magick::Image image;
    ReadJpeg(image, blob);
    WriteBitmap(image, bitmap.TemporaryPath());
    return bitmap.Commit();
  } catch (const Magick::Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
