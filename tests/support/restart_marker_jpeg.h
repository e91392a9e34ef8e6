// Baseline JPEGs whose rows are coded in stretches, each closed by a restart
// marker, as many cameras write them; and the same with one marker lost, so
// that the decoder skips the next stretch of rows and paints it flat.
#pragma once

#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>

#include <jpeglib.h>

#include <Magick++.h>

#include <string>
#include <vector>

namespace testing_support {

// The JPEG of `picture` with a restart marker after each row of coding blocks
// (16 picture rows in the usual 2x2 chroma sampling).
inline std::string BaselineJpegWithRestartMarkers(const Magick::Image& picture) {
  const std::size_t width = picture.columns();
  const std::size_t height = picture.rows();
  std::vector<unsigned char> rgb(width * height * 3);
  Magick::Image(picture).write(0, 0, width, height, "RGB", Magick::CharPixel, rgb.data());

  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compress);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compress, &bytes, &size);
  compress.image_width = JDIMENSION(width);
  compress.image_height = JDIMENSION(height);
  compress.input_components = 3;
  compress.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, 90, TRUE);
  compress.restart_in_rows = 1;
  jpeg_start_compress(&compress, TRUE);
  while (compress.next_scanline < compress.image_height) {
    JSAMPROW row = rgb.data() + std::size_t(compress.next_scanline) * width * 3;
    jpeg_write_scanlines(&compress, &row, 1);
  }
  jpeg_finish_compress(&compress);
  jpeg_destroy_compress(&compress);
  std::string jpeg(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return jpeg;
}

// The JPEG without its `index`-th restart marker (from 0). The decoder, which
// finds the next one where it expected this one, skips the stretch between.
inline std::string WithoutRestartMarker(const std::string& jpeg, int index) {
  int seen = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xD0 && marker <= 0xD7 &&
        seen++ == index) {
      return jpeg.substr(0, i) + jpeg.substr(i + 2);
    }
  }
  return jpeg;
}

}  // namespace testing_support
