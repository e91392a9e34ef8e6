// Lets one conversion learn where the image library keeps a picture's pixels
// while the picture is still being decoded, so another thread can read the
// rows already done; and holds the library's release of that memory until
// that thread has let go of it.
//
// The library's memory handlers report every buffer they hand out or take
// back. A watch looks for the first buffer of exactly the size it was made
// for; whether that buffer really holds the picture is for the caller to
// check once the decode has ended.
//
// Threading: one watch at a time in the process (a second one made while the
// first lives sees nothing). Leases are taken by any one thread; the
// handlers' notes come from any thread.
#pragma once

#include <cstddef>

class ImageBufferWatch {
 public:
  explicit ImageBufferWatch(std::size_t bytes);
  ~ImageBufferWatch();
  ImageBufferWatch(const ImageBufferWatch&) = delete;
  ImageBufferWatch& operator=(const ImageBufferWatch&) = delete;

  // The buffer, readable until Unlease(); null while none was seen, after the
  // library took it back, or when another watch was live already.
  const void* Lease();
  void Unlease();
  // The buffer seen, while the library still holds it; for checks only.
  const void* Held() const;

  // From the memory handlers.
  static void NoteAcquired(void* buffer, std::size_t bytes);
  static void NoteReleasing(void* buffer);  // returns once no lease is out
};
