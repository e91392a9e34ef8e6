#include "platform/host/qt/wallpaper/x11_root/x11_shared_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <cstdlib>

#include "platform/host/program_identity.h"

namespace host::qt {
namespace {

bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  std::free(error);
  return error == nullptr;
}

// Descriptors travel only over a local socket; on TCP (ssh's forwarding, say)
// trying would break the connection.
bool CanPassDescriptors(xcb_connection_t* connection) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                     &length) == 0 &&
         address.ss_family == AF_UNIX;
}

// Whether the server takes memory files (1.2) and makes ZPixmap pixmaps of them.
bool ServerMakesPixmapsOfMemoryFiles(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0 || !CanPassDescriptors(connection)) {
    return false;
  }
  xcb_shm_query_version_reply_t* reply =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  const bool able = reply != nullptr &&
                    (reply->major_version > 1 ||
                     (reply->major_version == 1 && reply->minor_version >= 2)) &&
                    reply->shared_pixmaps != 0 && reply->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
  std::free(reply);
  return able;
}

// A memory file of exactly `size` bytes that neither side can shrink: the
// server would fault on pages cut off under its mapping.
int MakeMemoryFile(std::size_t size) {
  const int fd = memfd_create(SharedPictureName().c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (ftruncate(fd, off_t(size)) != 0 ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string SharedPictureName() { return std::string(Identity().fileName) + "-root-picture"; }

SharedPicture::SharedPicture(xcb_connection_t* connection, int width, int height,
                             std::size_t bytesPerRow)
    : m_connection(connection), m_width(width), m_height(height), m_bytesPerRow(bytesPerRow) {}

std::unique_ptr<SharedPicture> SharedPicture::Attach(xcb_connection_t* connection, int width,
                                                     int height, std::size_t bytesPerRow) {
  if (width <= 0 || height <= 0 || !ServerMakesPixmapsOfMemoryFiles(connection)) return nullptr;
  std::unique_ptr<SharedPicture> picture(new SharedPicture(connection, width, height, bytesPerRow));
  picture->m_size = bytesPerRow * std::size_t(height);
  const int fd = MakeMemoryFile(picture->m_size);
  if (fd < 0) return nullptr;
  void* address = mmap(nullptr, picture->m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  picture->m_address = static_cast<std::uint8_t*>(address);
  // All pages in one call: taking their first-touch faults one by one costs
  // more than the scaling that fills them.
  madvise(address, picture->m_size, MADV_POPULATE_WRITE);
  picture->m_attached = xcb_generate_id(connection);
  // The connection closes the descriptor once sent. Read-write: the server
  // refuses a pixmap over memory attached read-only.
  if (!Succeeded(connection, xcb_shm_attach_fd_checked(connection, picture->m_attached, fd,
                                                       /*read_only=*/0))) {
    picture->m_attached = 0;
    return nullptr;
  }
  return picture;
}

SharedPicture::~SharedPicture() {
  // A pixmap made from the memory keeps it attached in the server.
  if (m_attached != 0) xcb_shm_detach(m_connection, m_attached);
  if (m_address != nullptr) munmap(m_address, m_size);
}

std::optional<xcb_pixmap_t> SharedPicture::MakePixmap(xcb_window_t root, std::uint8_t depth) {
  const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
  if (!Succeeded(m_connection,
                 xcb_shm_create_pixmap_checked(m_connection, pixmap, root, std::uint16_t(m_width),
                                               std::uint16_t(m_height), depth, m_attached, 0))) {
    return std::nullopt;
  }
  return pixmap;
}

}  // namespace host::qt
