// Lets one conversion learn where the image library keeps a picture's pixels
// while the picture is still being decoded, so another thread can read the
// rows already done; and holds the library's release of that memory until
// that thread has let go of it.
//
// The library's memory handlers report every buffer they hand out or take
// back. A watch keeps those of exactly the size it was made for that the
// decoding thread asks for (another thread's conversion of a picture of the
// same size is none of its business) and that are still held when the decoder
// reports its first row. The library asks for its own records on that thread
// too, and one can have the picture's size: each new image's table of two
// pointers a thread (asked for before its pixels), the record of the
// decoder's row memory (after them). When more than one buffer of the size
// is held at the first row, the watch cannot tell which holds the picture and
// gives none. Whether the one it gives really holds the picture is for the
// caller to check once the decode has ended.
//
// Threading: one watch at a time in the process (a second one made while the
// first lives sees nothing). Made on the decoding thread, which reports the
// first row; leases are taken by any one thread; the handlers' notes come
// from any thread.
#pragma once

#include <cstddef>

class ImageBufferWatch {
 public:
  // Watches for buffers of `bytes` asked for by the calling thread.
  explicit ImageBufferWatch(std::size_t bytes);
  ~ImageBufferWatch();
  ImageBufferWatch(const ImageBufferWatch&) = delete;
  ImageBufferWatch& operator=(const ImageBufferWatch&) = delete;

  // The decoder has reported its first row: the picture's buffer is the one
  // buffer of the size held now, if there is exactly one. Later calls change
  // nothing.
  void FirstRowDecoded() noexcept;

  // The buffer, readable until Unlease(); null before the first row, when none
  // was found, after the library took it back, or when another watch was live
  // already.
  const void* Lease();
  void Unlease();
  // The buffer found, while the library still holds it; for checks only.
  const void* Held() const;

  // From the memory handlers.
  static void NoteAcquired(void* buffer, std::size_t bytes) noexcept;
  static void NoteReleasing(void* buffer) noexcept;  // returns once no lease is out
};
