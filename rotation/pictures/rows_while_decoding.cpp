#include "rotation/pictures/rows_while_decoding.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "rotation/pictures/bitmap_frame.h"
#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/helper_threads.h"
#include "rotation/pictures/library_generation.h"

namespace {

// The tag of the decoder's reports, one a row: "Load/Image/<file name>".
constexpr char kLoadTag[] = "Load/Image";

}  // namespace

RowsWhileDecoding::RowsWhileDecoding(int fd, std::size_t columns, std::size_t rows,
                                     off_t rowsStart)
    : m_fd(fd),
      m_columns(columns),
      m_rows(rows),
      m_rowsStart(rowsStart),
      m_buffer(PlainPhotoPixelBytes(columns, rows)) {
  try {
    m_writer = StartHelperThread([this] { WriteRows(); });
  } catch (const std::exception&) {
    // No thread to spare: nothing is watched, and the caller writes the usual way.
  }
}

RowsWhileDecoding::~RowsWhileDecoding() {
  StopWatching();
  {
    std::lock_guard lock(m_mutex);
    m_readEnded = true;
  }
  m_changed.notify_all();
  if (m_writer.joinable()) m_writer.join();
}

void RowsWhileDecoding::Watch(Magick::Image& image) {
  if (!m_writer.joinable()) return;
  m_image = &image;
  MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), OnProgress, this);
}

// The image the read leaves carries the monitor too, and would report to this
// object from every later operation on it: the decoded picture, and as much
// the empty image that stands in for it after a failed read.
void RowsWhileDecoding::StopWatching() {
  if (m_image == nullptr) return;
  MagickCore::SetImageInfoProgressMonitor(m_image->imageInfo(), nullptr, nullptr);
  if (MagickCore::Image* image = m_image->image()) {
    MagickCore::SetImageProgressMonitor(image, nullptr, nullptr);
  }
  m_image = nullptr;
}

MagickCore::MagickBooleanType RowsWhileDecoding::OnProgress(const char* tag,
                                                            MagickCore::MagickOffsetType row,
                                                            MagickCore::MagickSizeType rows,
                                                            void* self) noexcept {
  auto* writer = static_cast<RowsWhileDecoding*>(self);
  if (std::strncmp(tag, kLoadTag, sizeof kLoadTag - 1) == 0 && row >= 0 && rows == writer->m_rows) {
    if (row == 0) writer->m_buffer.FirstRowDecoded();
    writer->RowDecoded(std::size_t(row));
  }
  return MagickCore::MagickTrue;
}

void RowsWhileDecoding::RowDecoded(std::size_t row) {
  bool wake = false;
  {
    std::lock_guard lock(m_mutex);
    if (row != m_decoded) {
      m_outOfOrder = true;  // a decoder that goes back: its rows are not trusted
      wake = true;
    } else {
      ++m_decoded;
      wake = m_decoded >= m_wanted;
    }
  }
  if (wake) m_changed.notify_one();
}

bool RowsWhileDecoding::WaitForDecodedRows(std::size_t count) {
  std::unique_lock lock(m_mutex);
  m_wanted = count;
  m_changed.wait(lock, [&] { return m_decoded >= count || m_readEnded || m_outOfOrder; });
  return m_decoded >= count && !m_outOfOrder;
}

// Rows `first` .. `first + count - 1` from the top, into the file where they
// belong: the file holds the bottom row first.
bool RowsWhileDecoding::WriteBlock(std::size_t first, std::size_t count, std::uint8_t* block) {
  const auto* pixels = static_cast<const PixelSample*>(m_buffer.Lease());
  if (pixels == nullptr) return false;
  const std::size_t stride = BitmapRowStride(m_columns);
  const PixelLayout layout = PlainPhotoLayout();
  const std::size_t rowSamples = m_columns * layout.samples;
  for (std::size_t i = 0; i < count; ++i) {
    PixelsToBgrBytes(pixels + (first + i) * rowSamples, layout, m_columns,
                     block + (count - 1 - i) * stride);
  }
  m_buffer.Unlease();
  const off_t at = m_rowsStart + off_t((m_rows - first - count) * stride);
  return WriteBitmapBlock(m_fd, block, count * stride, at);
}

void RowsWhileDecoding::WriteRows() noexcept {
  const std::size_t stride = BitmapRowStride(m_columns);
  const std::size_t rowsPerBlock = std::clamp<std::size_t>(kBitmapBlockBytes / stride, 1, m_rows);
  std::vector<std::uint8_t> block;
  try {
    block.assign(rowsPerBlock * stride, 0);  // padding stays zero
  } catch (const std::bad_alloc&) {
    return;  // no rows written: the caller writes the usual way
  }
  for (std::size_t first = 0; first < m_rows; first += rowsPerBlock) {
    const std::size_t count = std::min(rowsPerBlock, m_rows - first);
    if (!WaitForDecodedRows(first + count) || !WriteBlock(first, count, block.data())) {
      return;
    }
    m_written = first + count;
  }
}

// The rows were read where the watch saw a buffer of the picture's size, as
// a colour photo's pixels are laid out: they are the picture's when its
// pixels, as the library now gives them, are there and laid out so. (The
// library's generation 7 may give a picture more channels than that.)
bool RowsWhileDecoding::PixelsAreTheWatchedOnes(const Magick::Image& image) const {
  const void* held = m_buffer.Held();
  const MagickCore::Image* picture = image.constImage();
  const PixelLayout layout = PlainPhotoLayout();
  if (held == nullptr || picture->columns != m_columns || picture->rows != m_rows ||
      LayoutOf(picture) != layout) {
    return false;
  }
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  const PixelSample* top = VirtualPixels(picture, 0, 0, m_columns, 1, exception);
  const PixelSample* bottom = VirtualPixels(picture, 0, ssize_t(m_rows - 1), m_columns, 1, exception);
  MagickCore::DestroyExceptionInfo(exception);
  const auto* first = static_cast<const PixelSample*>(held);
  return top == first && bottom == first + (m_rows - 1) * m_columns * layout.samples;
}

bool RowsWhileDecoding::Finish() {
  if (m_image == nullptr) return false;
  Magick::Image& image = *m_image;
  StopWatching();
  {
    std::lock_guard lock(m_mutex);
    m_readEnded = true;
  }
  m_changed.notify_all();
  m_writer.join();
  return m_written == m_rows && !m_outOfOrder && image.isValid() && HasPlainRows(image) &&
         PixelsAreTheWatchedOnes(image);
}
