#include "rotation/pictures/bitmap_conversion.h"

#include <Magick++.h>

#include <optional>
#include <string>

#include "rotation/picture_file.h"
#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/bitmap_writing.h"
#include "rotation/pictures/rows_while_decoding.h"
#include "rotation/replacement_file.h"

namespace {

// Far above any photograph's file size, far below what would strain memory.
constexpr std::size_t kMaxPictureBytes = 64u * 1024u * 1024u;

// A Huffman-coded JPEG spends at least one bit on each 8x8 block even when the
// block is flat, so it needs a byte per 512 pixels at the very least; a file
// with far fewer bytes (this allows 8 times fewer) is a header over a few
// scraps, and decoding it would only paint grey over the claimed size.
constexpr MagickCore::MagickSizeType kMostPixelsPerByte = 4096;

// The picture's bytes are always decoded as JPEG: its name never picks a coder,
// a frame, a crop or a command, and other content fails instead of being sniffed.
constexpr char kPictureCoder[] = "JPEG";

Magick::Blob TakeIntoBlob(PictureBytes bytes) {
  Magick::Blob blob;
  blob.updateNoCopy(bytes.data.release(), bytes.size, Magick::Blob::NewAllocator);
  return blob;
}

// Reads `blob` into `image` as JPEG. A warning (a truncated file, say) that
// still leaves a picture is accepted; anything else throws.
void ReadJpeg(Magick::Image& image, const Magick::Blob& blob) {
  image.magick(kPictureCoder);
  // Profiles (colour, camera, editor data) are not even kept: one can be
  // megabytes, and the bitmap holds pixels only.
  image.defineValue("profile", "skip", "*");
  try {
    image.read(blob);
  } catch (const Magick::Warning&) {
    if (!image.isValid()) {
      throw;
    }
  }
}

// What the picture's header tells before any pixel is decoded.
struct PictureShape {
  std::size_t columns = 0;
  std::size_t rows = 0;
  bool colourPhoto = false;  // decodes to plain sRGB rows, as nearly every photo does
};

// The header, read before any pixel is decoded, checked against the library's
// limits and against what the file's bytes can hold: a small file claiming a
// gigantic picture is refused at once.
std::optional<PictureShape> BelievableShape(const Magick::Blob& blob) {
  Magick::Image probe;
  probe.magick(kPictureCoder);
  try {
    probe.ping(blob);
  } catch (const Magick::Warning&) {
    // the header was read; the size below decides
  }
  const MagickCore::MagickSizeType columns = probe.columns();
  const MagickCore::MagickSizeType rows = probe.rows();
  const bool believable = columns > 0 && rows > 0 && columns <= Magick::ResourceLimits::width() &&
                          rows <= Magick::ResourceLimits::height() &&
                          columns * rows <= Magick::ResourceLimits::area() &&
                          columns * rows / kMostPixelsPerByte <= blob.length();
  if (!believable) {
    return std::nullopt;
  }
  return PictureShape{columns, rows, HasPlainRows(probe)};
}

// Decodes the picture into `image`; for a colour photo, its rows go into the
// file meanwhile. True when they all did, and only the frame is left to write.
bool ReadWithRowsIntoFile(Magick::Image& image, const Magick::Blob& blob,
                          const PictureShape& shape, int fd) {
  const std::size_t rowsStart = UsualBitmapHeaderBytes();
  if (!shape.colourPhoto || rowsStart == 0) {
    ReadJpeg(image, blob);
    return false;
  }
  RowsWhileDecoding rows(fd, shape.columns, shape.rows, off_t(rowsStart));
  rows.Watch(image);
  ReadJpeg(image, blob);
  return rows.Finish();
}

}  // namespace

bool ConvertPictureToBitmap(const std::string& picturePath, const std::string& bitmapHostPath) {
  std::optional<PictureBytes> bytes = ReadPictureFile(picturePath, kMaxPictureBytes);
  if (!bytes) {
    return false;
  }
  try {
    const Magick::Blob blob = TakeIntoBlob(std::move(*bytes));
    const std::optional<PictureShape> shape = BelievableShape(blob);
    if (!shape) {
      return false;
    }
    ReplacementFile bitmap(bitmapHostPath);
    if (!bitmap.IsOpen()) {
      return false;
    }
    Magick::Image image;
    const bool rowsInFile = ReadWithRowsIntoFile(image, blob, *shape, bitmap.Descriptor());
    return CompleteBitmap(image, bitmap.Descriptor(), rowsInFile) && bitmap.Commit();
  } catch (const Magick::Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
