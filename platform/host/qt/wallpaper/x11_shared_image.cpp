#include "platform/host/qt/wallpaper/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>
#include <cstring>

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

// The segment's memory; detached when this ends. The segment itself is
// marked for removal as soon as the server holds it, so nothing outlives both.
class Segment {
 public:
  explicit Segment(std::size_t size) : m_id(shmget(IPC_PRIVATE, size, IPC_CREAT | 0600)) {
    if (m_id < 0) return;
    void* address = shmat(m_id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      Remove();
      return;
    }
    m_address = static_cast<std::uint8_t*>(address);
  }
  ~Segment() {
    Remove();
    if (m_address != nullptr) shmdt(m_address);
  }
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  int id() const { return m_id; }
  std::uint8_t* address() const { return m_address; }
  void Remove() {
    if (m_id >= 0) shmctl(m_id, IPC_RMID, nullptr);
    m_id = -1;
  }

 private:
  int m_id = -1;
  std::uint8_t* m_address = nullptr;
};

}  // namespace

bool PutImageThroughSharedMemory(xcb_connection_t* connection, xcb_drawable_t drawable,
                                 xcb_gcontext_t gc, const std::uint8_t* bytes, int width,
                                 int height, std::size_t bytesPerRow, std::uint8_t depth) {
  if (!HasSharedMemory(connection)) return false;
  const std::size_t size = bytesPerRow * std::size_t(height);
  Segment segment(size);
  if (segment.address() == nullptr) return false;
  std::memcpy(segment.address(), bytes, size);

  const xcb_shm_seg_t attached = xcb_generate_id(connection);
  // A server on another machine cannot attach the segment: the error says so.
  const bool ok = Succeeded(connection, xcb_shm_attach_checked(connection, attached,
                                                               std::uint32_t(segment.id()), 1));
  segment.Remove();
  if (!ok) return false;
  // Checked: the reply comes after the server has copied the picture, so the
  // memory may go when this returns.
  const bool put = Succeeded(
      connection,
      xcb_shm_put_image_checked(connection, drawable, gc, std::uint16_t(width),
                                std::uint16_t(height), 0, 0, std::uint16_t(width),
                                std::uint16_t(height), 0, 0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                                attached, 0));
  xcb_shm_detach(connection, attached);
  return put;
}

}  // namespace host::qt
