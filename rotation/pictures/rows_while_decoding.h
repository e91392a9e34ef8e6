// Writes a colour photo's bitmap rows into the file while the image library
// is still decoding the photo, on a thread of its own: the rows of a
// 24-megapixel picture then cost the second processor core, not time after
// the decode.
//
// The library reports each row it has decoded (its progress monitor) and
// where it keeps the pixels (ImageBufferWatch); the thread turns each block
// of finished rows into the file's bytes at the block's place in the file.
// Whether the memory it read really held the picture is checked once the
// decode has ended: when it did not, Finish() says so and the caller writes
// the file the usual way, from its start. So it does when the thread cannot
// start: the object then watches nothing.
//
// Threading: made, watching and finished on the conversion's thread; the
// rows are written on the object's own thread.
#pragma once

#include <sys/types.h>

#include <Magick++.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "rotation/pictures/image_buffer_watch.h"

class RowsWhileDecoding {
 public:
  // For a `columns` x `rows` photo whose rows go into `fd` from `rowsStart` on.
  RowsWhileDecoding(int fd, std::size_t columns, std::size_t rows, off_t rowsStart);
  // Stops the thread, and the reports, if Finish() was not called; the image
  // keeps no report to this object, whether its read worked or not.
  ~RowsWhileDecoding();
  RowsWhileDecoding(const RowsWhileDecoding&) = delete;
  RowsWhileDecoding& operator=(const RowsWhileDecoding&) = delete;

  // Has the library report here what it decodes into `image`, until Finish();
  // nothing when the thread did not start. `image` outlives this object.
  void Watch(Magick::Image& image);
  // After the read into the watched image, whether it worked or not: true when
  // every row of it is in the file, taken from its own pixels.
  bool Finish();

 private:
  static MagickCore::MagickBooleanType OnProgress(const char* tag, MagickCore::MagickOffsetType row,
                                                  MagickCore::MagickSizeType rows,
                                                  void* self) noexcept;
  void RowDecoded(std::size_t row);
  void WriteRows() noexcept;
  bool WaitForDecodedRows(std::size_t count);
  bool WriteBlock(std::size_t first, std::size_t count, std::uint8_t* block);
  void StopWatching();
  bool PixelsAreTheWatchedOnes(const Magick::Image& image) const;

  const int m_fd;
  const std::size_t m_columns;
  const std::size_t m_rows;
  const off_t m_rowsStart;
  Magick::Image* m_image = nullptr;
  ImageBufferWatch m_buffer;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_decoded = 0;  // rows reported, in order from the top
  std::size_t m_wanted = 0;   // the writer sleeps until this many are decoded
  bool m_outOfOrder = false;
  bool m_readEnded = false;
  std::size_t m_written = 0;  // rows in the file, from the top; the writer's own

  std::thread m_writer;
};
