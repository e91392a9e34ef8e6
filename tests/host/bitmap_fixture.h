// BMP files written row by row, in the layouts the converter and other
// writers produce, without holding the picture in memory: large pictures cost
// only their file.
#pragma once

#include <QColor>

#include <functional>
#include <string>
#include <vector>

namespace bitmap_fixture {

struct Layout {
  int bitCount = 24;     // 8 (a palette of the band colours), 24 or 32
  bool topDown = false;  // rows stored from the top (a negative height)
};

// Pixel (x, y), y from the top, has the colour `palette[indexAt(x, y)]`; an
// 8-bit bitmap stores the palette and the indices.
bool WritePicture(const std::string& path, int width, int height,
                  const std::vector<QColor>& palette, Layout layout,
                  const std::function<int(int x, int y)>& indexAt);

// `width` × `height` in vertical bands of equal width, left to right, one
// colour each. False when the file could not be written.
bool WriteColumnBands(const std::string& path, int width, int height,
                      const std::vector<QColor>& bands, Layout layout = {});

// Pixels alternating between `even` and `odd` in both directions, like a
// chessboard of single pixels.
bool WriteChessboard(const std::string& path, int width, int height, QColor even, QColor odd);

}  // namespace bitmap_fixture
