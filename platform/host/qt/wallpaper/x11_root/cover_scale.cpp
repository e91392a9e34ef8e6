#include "platform/host/qt/wallpaper/x11_root/cover_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <QPainter>
#include <QRegion>

namespace host::qt {
namespace {

// Below this many output rows a second thread costs more than it saves.
constexpr int kRowsWorthASecondThread = 64;

// The part of a picture of `sourceSize` that covers `outputSize` pixels along
// one side, as pixel boundaries: output pixel i takes source pixels
// [bounds[i], bounds[i + 1]).
std::vector<int> Boundaries(int sourceSize, int outputSize, double scale) {
  const double span = outputSize / scale;
  const double start = (sourceSize - span) / 2;
  std::vector<int> bounds(std::size_t(outputSize) + 1);
  for (int i = 0; i <= outputSize; ++i) {
    const long position = std::lround(start + span * i / outputSize);
    bounds[std::size_t(i)] = int(std::clamp<long>(position, 0, sourceSize));
  }
  return bounds;
}

// Bytes of one pixel as the reduction reads it: blue, green, red (and one unused).
int ChannelsOf(BitmapPixelFormat format) { return format == BitmapPixelFormat::Bgrx32 ? 4 : 3; }

// Pixels [left, right) of source row `y` as blue, green, red (and unused) bytes:
// the mapped row itself, or for a palette its colours written to `expanded`.
const std::uint8_t* RowFrom(const MappedBitmap& bitmap, int y, int left, int right,
                            std::vector<std::uint8_t>& expanded) {
  const std::uint8_t* row = bitmap.Row(y);
  if (bitmap.format() != BitmapPixelFormat::Palette8) {
    return row + std::size_t(left) * std::size_t(ChannelsOf(bitmap.format()));
  }
  expanded.resize(std::size_t(right - left) * 3);
  for (int x = left; x < right; ++x) {
    const std::uint32_t colour = bitmap.Palette()[row[x]];
    std::uint8_t* out = &expanded[std::size_t(x - left) * 3];
    out[0] = std::uint8_t(colour);
    out[1] = std::uint8_t(colour >> 8);
    out[2] = std::uint8_t(colour >> 16);
  }
  return expanded.data();
}

// Output rows [firstRow, lastRow): each pixel the mean of its box of source
// pixels. The rows of a box are summed first, byte by byte (which the
// compiler turns into vector adds), then each box's columns.
template <typename Sum>
void ReduceRows(const MappedBitmap& bitmap, const std::vector<int>& columns,
                const std::vector<int>& rows, int firstRow, int lastRow, QImage& output) {
  const int left = columns.front();
  const int right = columns.back();
  const std::size_t channels = std::size_t(ChannelsOf(bitmap.format()));
  const std::size_t rowValues = std::size_t(right - left) * channels;
  std::vector<Sum> sums(rowValues);
  std::vector<std::uint8_t> expanded;
  for (int y = firstRow; y < lastRow; ++y) {
    std::fill(sums.begin(), sums.end(), Sum{0});
    const int top = rows[std::size_t(y)];
    const int bottom = rows[std::size_t(y) + 1];
    for (int sourceY = top; sourceY < bottom; ++sourceY) {
      const std::uint8_t* source = RowFrom(bitmap, sourceY, left, right, expanded);
      for (std::size_t i = 0; i < rowValues; ++i) sums[i] = Sum(sums[i] + source[i]);
    }
    auto* target = reinterpret_cast<QRgb*>(output.scanLine(y));
    const double perRow = 1.0 / double(bottom - top);
    for (int x = 0; x < output.width(); ++x) {
      const int from = columns[std::size_t(x)] - left;
      const int to = columns[std::size_t(x) + 1] - left;
      std::uint64_t blue = 0, green = 0, red = 0;
      for (const Sum* p = &sums[std::size_t(from) * channels];
           p < &sums[std::size_t(to) * channels]; p += channels) {
        blue += p[0];
        green += p[1];
        red += p[2];
      }
      // A multiplication, not three divisions: this loop runs for every screen pixel.
      const double perPixel = perRow / double(to - from);
      const auto mean = [perPixel](std::uint64_t total) { return int(double(total) * perPixel + 0.5); };
      target[x] = qRgb(mean(red), mean(green), mean(blue));
    }
  }
}

template <typename Sum>
void ReduceOnTwoThreads(const MappedBitmap& bitmap, const std::vector<int>& columns,
                        const std::vector<int>& rows, QImage& output) {
  const int height = output.height();
  if (height < kRowsWorthASecondThread || std::thread::hardware_concurrency() < 2) {
    ReduceRows<Sum>(bitmap, columns, rows, 0, height, output);
    return;
  }
  const int middle = height / 2;
  std::thread lowerHalf([&] { ReduceRows<Sum>(bitmap, columns, rows, middle, height, output); });
  ReduceRows<Sum>(bitmap, columns, rows, 0, middle, output);
  lowerHalf.join();
}

// The tallest box whose byte sums fit 16 bits.
constexpr int kTallestBoxFor16Bits = 65535 / 255;

// Each pixel of `output`, whose size matches the boundaries, the mean of the
// source pixels under it.
void Reduce(const MappedBitmap& bitmap, const std::vector<int>& columns,
            const std::vector<int>& rows, QImage& output) {
  int tallestBox = 0;
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    tallestBox = std::max(tallestBox, rows[i + 1] - rows[i]);
  }
  if (tallestBox <= kTallestBoxFor16Bits) {
    ReduceOnTwoThreads<std::uint16_t>(bitmap, columns, rows, output);
  } else {
    ReduceOnTwoThreads<std::uint32_t>(bitmap, columns, rows, output);
  }
}

// The source rectangle [left, right) × [top, bottom) as an image of its own.
QImage CutOut(const MappedBitmap& bitmap, int left, int top, int right, int bottom) {
  QImage part(right - left, bottom - top, QImage::Format_RGB32);
  if (part.isNull()) return {};
  const std::size_t channels = std::size_t(ChannelsOf(bitmap.format()));
  std::vector<std::uint8_t> expanded;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* source = RowFrom(bitmap, y, left, right, expanded);
    auto* target = reinterpret_cast<QRgb*>(part.scanLine(y - top));
    for (int x = 0; x < right - left; ++x) {
      const std::uint8_t* pixel = source + std::size_t(x) * channels;
      target[x] = qRgb(pixel[2], pixel[1], pixel[0]);
    }
  }
  return part;
}

// `area` of `screen` as an image of its own, over the same memory.
QImage AreaOf(QImage& screen, const QRect& area) {
  std::uint8_t* first = screen.bits() + std::size_t(area.y()) * std::size_t(screen.bytesPerLine()) +
                        std::size_t(area.x()) * sizeof(QRgb);
  return QImage(first, area.width(), area.height(), screen.bytesPerLine(), screen.format());
}

// Paints black what none of `areas` shows: monitors of different sizes leave
// parts of the root window that no one sees, and no garbage belongs there.
void BlackenOutside(QImage& screen, const std::vector<QRect>& areas) {
  QRegion uncovered(screen.rect());
  for (const QRect& area : areas) uncovered -= area;
  if (uncovered.isEmpty()) return;
  QPainter painter(&screen);
  for (const QRect& part : uncovered) painter.fillRect(part, Qt::black);
}

bool InsideScreen(const QImage& screen, const std::vector<QRect>& areas) {
  return std::all_of(areas.begin(), areas.end(), [&](const QRect& area) {
    return !area.isEmpty() && screen.rect().contains(area);
  });
}

}  // namespace

QImage CoverImage(const QImage& picture, int width, int height) {
  const QImage scaled =
      picture.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const int left = (scaled.width() - width) / 2;
  const int top = (scaled.height() - height) / 2;
  return scaled.copy(left, top, width, height).convertToFormat(QImage::Format_RGB32);
}

bool CoverImageInto(const MappedBitmap& bitmap, QImage& screen) {
  const int width = screen.width();
  const int height = screen.height();
  if (width <= 0 || height <= 0 || screen.format() != QImage::Format_RGB32) return false;
  const double scale =
      std::max(double(width) / bitmap.width(), double(height) / bitmap.height());
  if (scale <= 0.5) {
    Reduce(bitmap, Boundaries(bitmap.width(), width, scale),
           Boundaries(bitmap.height(), height, scale), screen);
    return true;
  }
  // Not much larger than the screen, or smaller: what is shown is small.
  const std::vector<int> columns = Boundaries(bitmap.width(), width, scale);
  const std::vector<int> rows = Boundaries(bitmap.height(), height, scale);
  const QImage part = CutOut(bitmap, columns.front(), rows.front(), columns.back(), rows.back());
  if (part.isNull()) return false;
  const QImage scaled = part.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  const std::size_t rowBytes = std::size_t(width) * sizeof(QRgb);
  for (int y = 0; y < height; ++y) std::memcpy(screen.scanLine(y), scaled.constScanLine(y), rowBytes);
  return true;
}

QImage CoverImage(const MappedBitmap& bitmap, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QImage screen(width, height, QImage::Format_RGB32);
  if (screen.isNull() || !CoverImageInto(bitmap, screen)) return {};
  return screen;
}

bool CoverAreasInto(const MappedBitmap& bitmap, QImage& screen,
                    const std::vector<QRect>& areas) {
  if (screen.format() != QImage::Format_RGB32 || !InsideScreen(screen, areas)) return false;
  BlackenOutside(screen, areas);
  for (const QRect& area : areas) {
    QImage part = AreaOf(screen, area);
    if (!CoverImageInto(bitmap, part)) return false;
  }
  return true;
}

QImage CoverAreas(const QImage& picture, QSize size, const std::vector<QRect>& areas) {
  QImage screen(size, QImage::Format_RGB32);
  if (screen.isNull() || !InsideScreen(screen, areas)) return {};
  BlackenOutside(screen, areas);
  QPainter painter(&screen);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& area : areas) {
    painter.drawImage(area.topLeft(), CoverImage(picture, area.width(), area.height()));
  }
  return screen;
}

}  // namespace host::qt
