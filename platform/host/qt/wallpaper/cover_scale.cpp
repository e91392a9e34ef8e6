/*
 * Fills a rectangle with a picture at its own proportions and trims the overhang evenly on both
 * sides. For a mapped bitmap, Boundaries turns the visible part into source pixel edges for
 * columns and rows. When the picture shrinks to half or less, Reduce averages boxes of source
 * pixels straight from the mapped rows, on two threads if that pays. Otherwise CutOut copies the
 * visible part and Qt scales it. A null image stands for failure.
 */
#include "platform/host/qt/wallpaper/cover_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace host::qt {
namespace {

// Below this many output rows a second thread costs more than it saves.
constexpr int kRowsWorthASecondThread = 64;

// The part of a picture of `sourceSize` that covers `outputSize` pixels along
// one side, as pixel boundaries: output pixel i takes source pixels
// [bounds[i], bounds[i + 1]).
std::vector<int> Boundaries(int sourceSize, int outputSize, double scale) {
  // Dividing by the scale gives the length that stays visible. A 4000 x 3000 bitmap on 1920 x 1080
  // has scale 0.48: the columns span all 4000 pixels, the rows 1080 / 0.48 = 2250, from 375 to
  // 2625.
  const double span = outputSize / scale;
  const double start = (sourceSize - span) / 2;
  std::vector<int> bounds(std::size_t(outputSize) + 1);
  for (int i = 0; i <= outputSize; ++i) {
    // Worked out from the start rather than by adding steps, so errors do not build up: the rows
    // above begin 375, 377, 379. Neighbours share an edge, so no source pixel between the ends is
    // skipped or counted twice. The clamp catches results that rounding pushes outside the bitmap.
    const long position = std::lround(start + span * i / outputSize);
    bounds[std::size_t(i)] = int(std::clamp<long>(position, 0, sourceSize));
  }
  return bounds;
}

// Add puts red, green and blue in sum[0] to sum[2] whatever their order in memory, as qRgb takes
// them.
struct Bgr24 {
  static void Add(const std::uint8_t* row, int x, const MappedBitmap&, std::uint32_t sum[3]) {
    const std::uint8_t* p = row + 3 * std::size_t(x);
    sum[0] += p[2];
    sum[1] += p[1];
    sum[2] += p[0];
  }
};
struct Bgrx32 {
  static void Add(const std::uint8_t* row, int x, const MappedBitmap&, std::uint32_t sum[3]) {
    const std::uint8_t* p = row + 4 * std::size_t(x);
    sum[0] += p[2];
    sum[1] += p[1];
    sum[2] += p[0];
  }
};
// The byte is an index; its palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in
// 0 to 7.
struct Palette8 {
  static void Add(const std::uint8_t* row, int x, const MappedBitmap& bitmap,
                  std::uint32_t sum[3]) {
    const std::uint32_t colour = bitmap.Palette()[row[x]];
    sum[0] += (colour >> 16) & 0xff;
    sum[1] += (colour >> 8) & 0xff;
    sum[2] += colour & 0xff;
  }
};

// Output rows [firstRow, lastRow): each pixel the mean of its box of source pixels.
template <typename Pixel>
void ReduceRows(const MappedBitmap& bitmap, const std::vector<int>& columns,
                const std::vector<int>& rows, int firstRow, int lastRow, QImage& output) {
  const int width = output.width();
  // 64 bits, since a total grows with the area of its box; the 32-bit sum below holds one source
  // row of one box.
  std::vector<std::uint64_t> sums(std::size_t(width) * 3);
  for (int y = firstRow; y < lastRow; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const int top = rows[std::size_t(y)];
    const int bottom = rows[std::size_t(y) + 1];
    for (int sourceY = top; sourceY < bottom; ++sourceY) {
      const std::uint8_t* source = bitmap.Row(sourceY);
      for (int x = 0; x < width; ++x) {
        std::uint32_t sum[3] = {0, 0, 0};
        for (int sourceX = columns[std::size_t(x)]; sourceX < columns[std::size_t(x) + 1];
             ++sourceX) {
          Pixel::Add(source, sourceX, bitmap, sum);
        }
        std::uint64_t* total = &sums[3 * std::size_t(x)];
        total[0] += sum[0];
        total[1] += sum[1];
        total[2] += sum[2];
      }
    }
    auto* target = reinterpret_cast<QRgb*>(output.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Not zero: Reduce serves scales up to 0.5, where a box spans at least two source pixels
      // each way. Adding half the area rounds to the nearest value: a 2 x 2 box totalling 10 gives
      // (10 + 2) / 4 = 3.
      const std::uint64_t area =
          std::uint64_t(bottom - top) * std::uint64_t(columns[std::size_t(x) + 1] - columns[std::size_t(x)]);
      const std::uint64_t* total = &sums[3 * std::size_t(x)];
      const auto mean = [&](int channel) { return int((total[channel] + area / 2) / area); };
      target[x] = qRgb(mean(0), mean(1), mean(2));
    }
  }
}

template <typename Pixel>
void ReduceOnTwoThreads(const MappedBitmap& bitmap, const std::vector<int>& columns,
                        const std::vector<int>& rows, QImage& output) {
  const int height = output.height();
  if (height < kRowsWorthASecondThread || std::thread::hardware_concurrency() < 2) {
    ReduceRows<Pixel>(bitmap, columns, rows, 0, height, output);
    return;
  }
  const int middle = height / 2;
  std::thread lowerHalf(
      [&] { ReduceRows<Pixel>(bitmap, columns, rows, middle, height, output); });
  ReduceRows<Pixel>(bitmap, columns, rows, 0, middle, output);
  // The thread works on the caller's vectors and image by reference, so it must end before this
  // returns.
  lowerHalf.join();
}

// Each output pixel the mean of the source pixels under it.
QImage Reduce(const MappedBitmap& bitmap, const std::vector<int>& columns,
              const std::vector<int>& rows) {
  QImage output(int(columns.size()) - 1, int(rows.size()) - 1, QImage::Format_RGB32);
  if (output.isNull()) return {};
  // Choosing the pixel type here keeps the format test out of the inner loops.
  switch (bitmap.format()) {
    case BitmapPixelFormat::Bgr24: ReduceOnTwoThreads<Bgr24>(bitmap, columns, rows, output); break;
    case BitmapPixelFormat::Bgrx32: ReduceOnTwoThreads<Bgrx32>(bitmap, columns, rows, output); break;
    case BitmapPixelFormat::Palette8: ReduceOnTwoThreads<Palette8>(bitmap, columns, rows, output); break;
  }
  return output;
}

// The source rectangle [left, right) × [top, bottom) as an image of its own.
QImage CutOut(const MappedBitmap& bitmap, int left, int top, int right, int bottom) {
  QImage part(right - left, bottom - top, QImage::Format_RGB32);
  if (part.isNull()) return {};
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* source = bitmap.Row(y);
    auto* target = reinterpret_cast<QRgb*>(part.scanLine(y - top));
    for (int x = left; x < right; ++x) {
      std::uint32_t sum[3] = {0, 0, 0};
      switch (bitmap.format()) {
        case BitmapPixelFormat::Bgr24: Bgr24::Add(source, x, bitmap, sum); break;
        case BitmapPixelFormat::Bgrx32: Bgrx32::Add(source, x, bitmap, sum); break;
        case BitmapPixelFormat::Palette8: Palette8::Add(source, x, bitmap, sum); break;
      }
      target[x - left] = qRgb(int(sum[0]), int(sum[1]), int(sum[2]));
    }
  }
  return part;
}

}  // namespace

// Scales until both sides are covered, then cuts the middle: 4000 x 3000 for 1920 x 1080 becomes
// 1920 x 1440, and 180 rows go at the top and at the bottom.
QImage CoverImage(const QImage& picture, int width, int height) {
  const QImage scaled =
      picture.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const int left = (scaled.width() - width) / 2;
  const int top = (scaled.height() - height) / 2;
  return scaled.copy(left, top, width, height).convertToFormat(QImage::Format_RGB32);
}

QImage CoverImage(const MappedBitmap& bitmap, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // The larger ratio, so that neither side falls short.
  const double scale =
      std::max(double(width) / bitmap.width(), double(height) / bitmap.height());
  if (scale <= 0.5) {
    return Reduce(bitmap, Boundaries(bitmap.width(), width, scale),
                  Boundaries(bitmap.height(), height, scale));
  }
  // Not much larger than the screen, or smaller: what is shown is small.
  const std::vector<int> columns = Boundaries(bitmap.width(), width, scale);
  const std::vector<int> rows = Boundaries(bitmap.height(), height, scale);
  // Only the outermost edges count here. They already have the shape of the output, give or take
  // rounding, so the scaling below may ignore the aspect ratio.
  const QImage part = CutOut(bitmap, columns.front(), rows.front(), columns.back(), rows.back());
  if (part.isNull()) return {};
  return part.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace host::qt
