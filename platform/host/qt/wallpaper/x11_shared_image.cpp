#include "platform/host/qt/wallpaper/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

namespace host::qt {
namespace {

bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  std::free(error);
  return error == nullptr;
}

bool HasSharedMemory(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  return extension != nullptr && extension->present != 0;
}

// Whether the server can make a ZPixmap pixmap whose pixels are a segment.
bool ServerDrawsFromSegments(xcb_connection_t* connection) {
  xcb_shm_query_version_reply_t* reply =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  const bool shared = reply != nullptr && reply->shared_pixmaps != 0 &&
                      reply->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
  std::free(reply);
  return shared;
}

}  // namespace

SharedPicture::SharedPicture(xcb_connection_t* connection, int width, int height,
                             std::size_t bytesPerRow)
    : m_connection(connection), m_width(width), m_height(height), m_bytesPerRow(bytesPerRow) {}

std::unique_ptr<SharedPicture> SharedPicture::Attach(xcb_connection_t* connection, int width,
                                                     int height, std::size_t bytesPerRow) {
  if (width <= 0 || height <= 0 || !HasSharedMemory(connection)) return nullptr;
  const std::size_t size = bytesPerRow * std::size_t(height);
  const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  std::unique_ptr<SharedPicture> picture(new SharedPicture(connection, width, height, bytesPerRow));
  void* address = shmat(id, nullptr, 0);
  if (address != reinterpret_cast<void*>(-1)) {
    picture->m_address = static_cast<std::uint8_t*>(address);
    // All pages in one call: taking their first-touch faults one by one
    // costs more than the scaling that fills them.
    madvise(address, size, MADV_POPULATE_WRITE);
    picture->m_attached = xcb_generate_id(connection);
    // A server on another machine cannot attach the segment: the error says so.
    if (!Succeeded(connection, xcb_shm_attach_checked(connection, picture->m_attached,
                                                      std::uint32_t(id), 1))) {
      picture->m_attached = 0;
    }
  }
  // Marked for removal at once: the segment goes when the last user detaches.
  shmctl(id, IPC_RMID, nullptr);
  if (picture->m_attached == 0) return nullptr;
  return picture;
}

SharedPicture::~SharedPicture() {
  // A pixmap made from the segment keeps it attached in the server.
  if (m_attached != 0) xcb_shm_detach(m_connection, m_attached);
  if (m_address != nullptr) shmdt(m_address);
}

std::optional<xcb_pixmap_t> SharedPicture::MakePixmap(xcb_window_t root, std::uint8_t depth) {
  const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
  if (ServerDrawsFromSegments(m_connection) &&
      Succeeded(m_connection,
                xcb_shm_create_pixmap_checked(m_connection, pixmap, root, std::uint16_t(m_width),
                                              std::uint16_t(m_height), depth, m_attached, 0))) {
    return pixmap;
  }
  // The server keeps a copy of its own instead.
  if (!Succeeded(m_connection,
                 xcb_create_pixmap_checked(m_connection, depth, pixmap, root,
                                           std::uint16_t(m_width), std::uint16_t(m_height)))) {
    return std::nullopt;
  }
  const xcb_gcontext_t gc = xcb_generate_id(m_connection);
  const bool put =
      Succeeded(m_connection, xcb_create_gc_checked(m_connection, gc, pixmap, 0, nullptr)) &&
      // Checked: the reply comes after the server has copied the picture.
      Succeeded(m_connection,
                xcb_shm_put_image_checked(m_connection, pixmap, gc, std::uint16_t(m_width),
                                          std::uint16_t(m_height), 0, 0, std::uint16_t(m_width),
                                          std::uint16_t(m_height), 0, 0, depth,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_attached, 0));
  xcb_free_gc(m_connection, gc);
  if (!put) {
    xcb_free_pixmap(m_connection, pixmap);
    return std::nullopt;
  }
  return pixmap;
}

}  // namespace host::qt
