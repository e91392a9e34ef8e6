// A screen-sized picture in memory shared with the X server, which becomes
// the wallpaper's pixmap itself (MIT-SHM 1.2: an anonymous memory file passed
// over the connection, attached read-write, then ShmCreatePixmap): the
// picture is scaled straight into it and never copied.
//
// Only that way is offered. A server without it (on another machine, with
// MIT-SHM older than 1.2 or without shared pixmaps) gets no shared picture,
// and the caller sends the pixels over the connection instead. The memory has
// no name outside the two processes, so a kill at any moment leaves nothing
// behind: it goes with the last of the file's mappings.
//
// Threading: any thread, on a connection that thread uses.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace host::qt {

// The name the memory file carries, seen in /proc/<pid>/maps of each process
// that maps it (the X server's included, for as long as the pixmap lives):
// the program's file name from its identity, then "-root-picture".
std::string SharedPictureName();

class SharedPicture {
 public:
  // Memory for `height` rows of `bytesPerRow` bytes, attached read-write by
  // the server; null when the server cannot make a pixmap of it (see above).
  static std::unique_ptr<SharedPicture> Attach(xcb_connection_t* connection, int width,
                                               int height, std::size_t bytesPerRow);
  ~SharedPicture();
  SharedPicture(const SharedPicture&) = delete;
  SharedPicture& operator=(const SharedPicture&) = delete;

  // Where the picture's rows go, in the server's ZPixmap layout.
  std::uint8_t* Pixels() const { return m_address; }
  std::size_t BytesPerRow() const { return m_bytesPerRow; }

  // A pixmap of `depth` on `root`'s screen whose pixels are this memory, or
  // none on error. The pixmap keeps the memory for as long as it lives,
  // however this process ends; the pixels must not change once it is made.
  std::optional<xcb_pixmap_t> MakePixmap(xcb_window_t root, std::uint8_t depth);

 private:
  SharedPicture(xcb_connection_t* connection, int width, int height, std::size_t bytesPerRow);

  xcb_connection_t* m_connection;
  int m_width;
  int m_height;
  std::size_t m_bytesPerRow;
  std::size_t m_size = 0;
  std::uint8_t* m_address = nullptr;
  xcb_shm_seg_t m_attached = 0;
};

}  // namespace host::qt
