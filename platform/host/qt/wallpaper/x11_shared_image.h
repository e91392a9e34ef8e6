// A screen-sized picture in shared memory that the X server has attached
// (MIT-SHM): the picture is scaled straight into it, and where the server can
// draw from shared memory the segment becomes the wallpaper's pixmap itself,
// so the pixels are never copied.
//
// Threading: any thread, on a connection that thread uses.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace host::qt {

class SharedPicture {
 public:
  // A segment of `height` rows of `bytesPerRow` bytes, attached by the server;
  // null when the server has no MIT-SHM, is on another machine, or refuses.
  static std::unique_ptr<SharedPicture> Attach(xcb_connection_t* connection, int width,
                                               int height, std::size_t bytesPerRow);
  ~SharedPicture();
  SharedPicture(const SharedPicture&) = delete;
  SharedPicture& operator=(const SharedPicture&) = delete;

  // Where the picture's rows go, in the server's ZPixmap layout.
  std::uint8_t* Pixels() const { return m_address; }
  std::size_t BytesPerRow() const { return m_bytesPerRow; }

  // A pixmap of `depth` on `root`'s screen holding the picture, or none on
  // error. The pixmap keeps the segment for as long as it lives, however this
  // process ends; the pixels must not change once it is made.
  std::optional<xcb_pixmap_t> MakePixmap(xcb_window_t root, std::uint8_t depth);

 private:
  SharedPicture(xcb_connection_t* connection, int width, int height, std::size_t bytesPerRow);

  xcb_connection_t* m_connection;
  int m_width;
  int m_height;
  std::size_t m_bytesPerRow;
  std::uint8_t* m_address = nullptr;
  xcb_shm_seg_t m_attached = 0;
};

}  // namespace host::qt
