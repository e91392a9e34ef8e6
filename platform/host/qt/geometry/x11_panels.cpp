/*
 * Finds the desktop's main panel by asking the X server which clients reserve space at a screen
 * edge. X11TaskbarPanel opens a connection, reads the client list from the root window, and reads
 * each client's strut through Cardinals. FromStrut turns the numbers into a rectangle and an edge,
 * and the largest area wins. Missing properties come back as empty lists, so they need no error
 * path of their own.
 */
#include "platform/host/qt/geometry/x11_panels.h"
#include "platform/host/qt/xcb_atom.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace host::qt {
namespace {

struct ConnectionCloser {
  // Runs for a failed connection too: xcb_connect returns an object even then, and it must still
  // be released.
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Reads up to `count` 32-bit values of a property. The result is empty when the atom or property
// is missing, the type differs or the request fails.
std::vector<uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type, uint32_t count) {
  std::vector<uint32_t> values;
  if (property == XCB_ATOM_NONE) return values;
  auto cookie = xcb_get_property(connection, 0, window, property, type, 0, count);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes, hence the division by four.
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

// left, right, top, bottom, then the start and end along each edge.
std::optional<PanelPlacement> FromStrut(const std::vector<uint32_t>& strut, int width,
                                        int height) {
  if (strut.size() < 4) return std::nullopt;
  std::array<uint32_t, 12> s{};
  for (size_t i = 0; i < strut.size() && i < s.size(); ++i) s[i] = strut[i];
  // Only the twelve-value form says where along the edge the panel lies; with fewer values it is
  // taken to span the whole edge.
  const bool partial = strut.size() >= 12;
  auto along = [&](size_t start, int whole) {
    // The end is inclusive in the property, hence the plus one: 0 and 1919 become 0 to 1920.
    return partial ? std::pair<int, int>{static_cast<int>(s[start]), static_cast<int>(s[start + 1]) + 1}
                   : std::pair<int, int>{0, whole};
  };
  const int left = static_cast<int>(s[0]);
  const int right = static_cast<int>(s[1]);
  const int top = static_cast<int>(s[2]);
  const int bottom = static_cast<int>(s[3]);
  const int widest = std::max({left, right, top, bottom});
  if (widest <= 0) return std::nullopt;
  // The thickest side decides the edge; on a tie the order is bottom, top, left, right. On a 1920
  // by 1080 screen, a bottom of 40 spanning 0 to 1919 gives {0, 1040, 1920, 1080}.
  if (bottom == widest) {
    auto [x0, x1] = along(10, width);
    return PanelPlacement{{x0, height - bottom, x1, height}, ScreenEdge::Bottom};
  }
  if (top == widest) {
    auto [x0, x1] = along(8, width);
    return PanelPlacement{{x0, 0, x1, top}, ScreenEdge::Top};
  }
  if (left == widest) {
    auto [y0, y1] = along(4, height);
    return PanelPlacement{{0, y0, left, y1}, ScreenEdge::Left};
  }
  auto [y0, y1] = along(6, height);
  return PanelPlacement{{width - right, y0, width, y1}, ScreenEdge::Right};
}

int Area(const ScreenRect& r) { return (r.right - r.left) * (r.bottom - r.top); }

}  // namespace

std::optional<PanelPlacement> X11TaskbarPanel() {
  if (std::getenv("DISPLAY") == nullptr) return std::nullopt;
  int screenNumber = 0;
  Connection connection(xcb_connect(nullptr, &screenNumber));
  if (xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  // The display name can pick a screen other than the first, and xcb offers the screens only as a
  // list to step through.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  const auto clients = Cardinals(connection.get(), screen->root,
                                 InternAtom(connection.get(), "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 1024);
  const xcb_atom_t strutPartial = InternAtom(connection.get(), "_NET_WM_STRUT_PARTIAL");
  const xcb_atom_t strut = InternAtom(connection.get(), "_NET_WM_STRUT");
  std::optional<PanelPlacement> widest;
  for (uint32_t client : clients) {
    auto values = Cardinals(connection.get(), client, strutPartial, XCB_ATOM_CARDINAL, 12);
    if (values.size() < 12) values = Cardinals(connection.get(), client, strut, XCB_ATOM_CARDINAL, 4);
    auto panel = FromStrut(values, screen->width_in_pixels, screen->height_in_pixels);
    // Compares areas, not thickness: a top bar of 1920 by 30 (57600) beats a side dock of 48 by
    // 1080 (51840). On equal areas the earlier client stays.
    if (panel && (!widest || Area(panel->rect) > Area(widest->rect))) widest = panel;
  }
  return widest;
}

}  // namespace host::qt
