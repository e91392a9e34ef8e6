#include "platform/host/qt/wallpaper/x11_root/x11_root_wallpaper.h"
#include "platform/host/qt/xcb_atom.h"
#include "platform/host/qt/xcb_reply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/host/qt/wallpaper/x11_root/cover_scale.h"
#include "platform/host/qt/wallpaper/x11_root/mapped_bitmap.h"
#include "platform/host/qt/wallpaper/x11_root/x11_monitors.h"
#include "platform/host/qt/wallpaper/x11_root/x11_pixels.h"
#include "platform/host/qt/wallpaper/x11_root/x11_shared_image.h"

namespace host::qt {
namespace {

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The root window's screen, how its pixels are laid out, and the part of it
// each monitor shows.
struct RootTarget {
  xcb_screen_t* screen = nullptr;
  X11PixelLayout layout;
  std::vector<QRect> monitors;
};

xcb_screen_t* ScreenNumber(xcb_connection_t* connection, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (; it.rem > 0; --number, xcb_screen_next(&it)) {
    if (number == 0) return it.data;
  }
  return nullptr;
}

const xcb_visualtype_t* RootVisual(const xcb_screen_t* screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    if (depths.data->depth != screen->root_depth) continue;
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == screen->root_visual) return visuals.data;
    }
  }
  return nullptr;
}

const xcb_format_t* PixmapFormat(xcb_connection_t* connection, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
       xcb_format_next(&formats)) {
    if (formats.data->depth == depth) return formats.data;
  }
  return nullptr;
}

std::optional<RootTarget> FindRootTarget(xcb_connection_t* connection, int screenNumber) {
  RootTarget target;
  target.screen = ScreenNumber(connection, screenNumber);
  if (target.screen == nullptr) return std::nullopt;
  const xcb_visualtype_t* visual = RootVisual(target.screen);
  const xcb_format_t* format = PixmapFormat(connection, target.screen->root_depth);
  // Palette visuals would need colours allocated; no desktop of today runs one.
  if (visual == nullptr || format == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
    return std::nullopt;
  }
  target.layout.bitsPerPixel = format->bits_per_pixel;
  target.layout.scanlinePad = format->scanline_pad;
  target.layout.mostSignificantByteFirst =
      xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  target.layout.redMask = visual->red_mask;
  target.layout.greenMask = visual->green_mask;
  target.layout.blueMask = visual->blue_mask;
  if (!IsSupportedLayout(target.layout)) return std::nullopt;
  // Asked at each change: a monitor added since the last one is covered too.
  target.monitors = X11MonitorAreas(connection, target.screen);
  return target;
}

// A layout the mapped reader does not know (compressed, 16-bit, ...) is
// decoded whole: any size the converter accepted, beyond Qt's usual limit.
QImage DecodeWhole(const std::string& path) {
  QImageReader reader(QFile::decodeName(path.c_str()));
  reader.setAllocationLimit(0);
  return reader.read();
}

QImage LoadCoverImage(const std::string& path, const RootTarget& target) {
  const QSize size(target.screen->width_in_pixels, target.screen->height_in_pixels);
  if (const std::optional<MappedBitmap> bitmap = MappedBitmap::Open(path)) {
    QImage screen(size, QImage::Format_RGB32);
    if (screen.isNull() || !CoverAreasInto(*bitmap, screen, target.monitors)) return {};
    return screen;
  }
  const QImage picture = DecodeWhole(path);
  if (picture.isNull()) return {};
  return CoverAreas(picture, size, target.monitors);
}

bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  ReplyPtr<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
  return error == nullptr;
}

// Sends the picture in pieces, each below the server's largest request.
bool SendPicture(xcb_connection_t* connection, xcb_pixmap_t pixmap, xcb_gcontext_t gc,
                const QImage& image, const RootTarget& target) {
  const std::size_t maxRequestBytes = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
  const std::size_t rowBytes = ZPixmapRowBytes(image.width(), target.layout);
  const std::size_t header = sizeof(xcb_put_image_request_t);
  if (maxRequestBytes <= header || rowBytes > maxRequestBytes - header) return false;
  const int rowsPerRequest = int((maxRequestBytes - header) / rowBytes);

  const bool sendAsIs = IsQImageLayout(target.layout);
  std::vector<xcb_void_cookie_t> cookies;
  for (int row = 0; row < image.height(); row += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, image.height() - row);
    std::vector<std::uint8_t> converted;
    if (!sendAsIs) converted = ZPixmapRows(image, target.layout, row, rows);
    const std::uint8_t* bytes = sendAsIs ? image.constScanLine(row) : converted.data();
    cookies.push_back(xcb_put_image_checked(
        connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(image.width()),
        std::uint16_t(rows), 0, std::int16_t(row), 0, target.screen->root_depth,
        std::uint32_t(rowBytes * std::size_t(rows)), bytes));
  }
  bool allPut = true;
  for (const xcb_void_cookie_t cookie : cookies) allPut = Succeeded(connection, cookie) && allPut;
  return allPut;
}

// A pixmap holding the picture sent over the connection, or none on error.
std::optional<xcb_pixmap_t> MakePixmap(xcb_connection_t* connection, const QImage& image,
                                       const RootTarget& target) {
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  if (!Succeeded(connection, xcb_create_pixmap_checked(
                                 connection, target.screen->root_depth, pixmap,
                                 target.screen->root, std::uint16_t(image.width()),
                                 std::uint16_t(image.height())))) {
    return std::nullopt;
  }
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  const bool put = Succeeded(connection, xcb_create_gc_checked(connection, gc, pixmap, 0, nullptr)) &&
                   SendPicture(connection, pixmap, gc, image, target);
  xcb_free_gc(connection, gc);
  if (!put) {
    xcb_free_pixmap(connection, pixmap);
    return std::nullopt;
  }
  return pixmap;
}

std::optional<xcb_pixmap_t> PixmapProperty(xcb_connection_t* connection, xcb_window_t root,
                                           xcb_atom_t property) {
  ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_PIXMAP, 0, 1),
      nullptr));
  if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 4) {
    return std::nullopt;
  }
  return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

// The convention: a setter keeps its pixmap by leaving its client retained,
// and the next setter frees it by killing that client. The program's own pixmaps
// carry both properties; a setter that writes only _XROOTPMAP_ID leaves its
// pixmap retained the same way. A pixmap the two properties disagree on may
// belong to a live program and is left alone.
void FreeReplacedPixmap(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t rootAtom,
                        xcb_atom_t esetrootAtom) {
  const auto rootPixmap = PixmapProperty(connection, root, rootAtom);
  if (!rootPixmap || *rootPixmap == XCB_NONE) return;
  const auto esetrootPixmap = PixmapProperty(connection, root, esetrootAtom);
  const bool retainedForUs = !esetrootPixmap || *esetrootPixmap == *rootPixmap;
  if (retainedForUs) {
    xcb_kill_client(connection, *rootPixmap);  // an error here only means it is gone already
  }
}

bool SetPixmapProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property,
                       xcb_pixmap_t pixmap) {
  return Succeeded(connection,
                   xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, root, property,
                                               XCB_ATOM_PIXMAP, 32, 1, &pixmap));
}

bool ShowOnRoot(xcb_connection_t* connection, xcb_window_t root, xcb_pixmap_t pixmap) {
  const std::uint32_t background = pixmap;
  const xcb_atom_t rootAtom = InternAtom(connection, "_XROOTPMAP_ID");
  const xcb_atom_t esetrootAtom = InternAtom(connection, "ESETROOT_PMAP_ID");
  if (rootAtom == XCB_ATOM_NONE || esetrootAtom == XCB_ATOM_NONE) return false;

  // Held so no other setter reads the properties between our read and write.
  xcb_grab_server(connection);
  FreeReplacedPixmap(connection, root, rootAtom, esetrootAtom);
  const bool shown =
      Succeeded(connection, xcb_change_window_attributes_checked(connection, root,
                                                                 XCB_CW_BACK_PIXMAP, &background)) &&
      Succeeded(connection, xcb_clear_area_checked(connection, 0, root, 0, 0, 0, 0)) &&
      SetPixmapProperty(connection, root, rootAtom, pixmap) &&
      SetPixmapProperty(connection, root, esetrootAtom, pixmap);
  xcb_ungrab_server(connection);
  return shown;
}

// Through shared memory where the server is local and takes the picture's
// rows as they are: scaled straight into the segment. Outer nullopt when that
// way is not open, so the picture goes over the connection instead.
std::optional<std::optional<xcb_pixmap_t>> MakeSharedPixmap(xcb_connection_t* connection,
                                                            const std::string& path,
                                                            const RootTarget& target) {
  const int width = target.screen->width_in_pixels;
  const int height = target.screen->height_in_pixels;
  if (!IsQImageLayout(target.layout)) return std::nullopt;
  const std::optional<MappedBitmap> bitmap = MappedBitmap::Open(path);
  if (!bitmap) return std::nullopt;
  const std::unique_ptr<SharedPicture> shared = SharedPicture::Attach(
      connection, width, height, ZPixmapRowBytes(width, target.layout));
  if (!shared) return std::nullopt;
  QImage screen(shared->Pixels(), width, height, qsizetype(shared->BytesPerRow()),
                QImage::Format_RGB32);
  if (!CoverAreasInto(*bitmap, screen, target.monitors)) return std::optional<xcb_pixmap_t>{};
  return shared->MakePixmap(target.screen->root, target.screen->root_depth);
}

std::optional<xcb_pixmap_t> MakeSentPixmap(xcb_connection_t* connection, const std::string& path,
                                           const RootTarget& target) {
  const QImage image = LoadCoverImage(path, target);
  if (image.isNull()) return std::nullopt;
  return MakePixmap(connection, image, target);
}

}  // namespace

bool SetX11RootWallpaper(const std::string& path) {
  int screenNumber = 0;
  const Connection connection(xcb_connect(nullptr, &screenNumber));
  if (!connection || xcb_connection_has_error(connection.get()) != 0) return false;
  const std::optional<RootTarget> target = FindRootTarget(connection.get(), screenNumber);
  if (!target) return false;

  const auto shared = MakeSharedPixmap(connection.get(), path, *target);
  const std::optional<xcb_pixmap_t> pixmap =
      shared ? *shared : MakeSentPixmap(connection.get(), path, *target);
  if (!pixmap) return false;
  // Kept before any property names it: a process ended between the two (a
  // logout) would otherwise leave the properties naming a freed pixmap, and
  // the next setter's KillClient on it fails.
  if (!Succeeded(connection.get(), xcb_set_close_down_mode_checked(
                                       connection.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT))) {
    return false;
  }
  if (ShowOnRoot(connection.get(), target->screen->root, *pixmap)) return true;
  // Not shown: freed with the connection, unless a property names it already.
  const xcb_window_t root = target->screen->root;
  const xcb_atom_t rootAtom = InternAtom(connection.get(), "_XROOTPMAP_ID");
  const xcb_atom_t esetrootAtom = InternAtom(connection.get(), "ESETROOT_PMAP_ID");
  if (PixmapProperty(connection.get(), root, rootAtom) != pixmap &&
      PixmapProperty(connection.get(), root, esetrootAtom) != pixmap) {
    xcb_set_close_down_mode(connection.get(), XCB_CLOSE_DOWN_DESTROY_ALL);
  }
  return false;
}

}  // namespace host::qt
