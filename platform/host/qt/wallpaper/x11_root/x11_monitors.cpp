/*
 * Asks the X server how the root window is divided among monitors and what those monitors are
 * called. RandrMonitorList makes the RandR query for both public functions: X11MonitorAreas turns
 * the reply into rectangles on the caller's connection, X11MonitorNames into strings on a
 * connection it opens and closes itself. A failed query gives an empty list instead of an error,
 * which lets X11MonitorAreas move on to Xinerama and then to the whole root window.
 */
#include "platform/host/qt/wallpaper/x11_root/x11_monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/qt/xcb_reply.h"

namespace host::qt {
namespace {

// Must come before any request of the extension: xcb shuts the connection down when asked to send
// one the server lacks. The reply belongs to xcb's cache for the connection, so it is not freed
// here.
bool HasExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
  return data != nullptr && data->present != 0;
}

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// RandR's active monitors (version 1.5 and later), the user's own from
// `xrandr --setmonitor` included; none without them.
ReplyPtr<xcb_randr_get_monitors_reply_t> RandrMonitorList(xcb_connection_t* connection,
                                                          xcb_window_t root) {
  if (!HasExtension(connection, &xcb_randr_id)) return nullptr;
  ReplyPtr<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
      connection, xcb_randr_query_version(connection, 1, 5), nullptr));
  // Servers below 1.5 have no GetMonitors request: 1.4 stops here, 1.5 and 2.0 go on.
  if (!version || (version->major_version == 1 && version->minor_version < 5)) return nullptr;
  return ReplyPtr<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors_reply(
      connection, xcb_randr_get_monitors(connection, root, /*get_active=*/1), nullptr));
}

std::vector<QRect> RandrMonitors(xcb_connection_t* connection, xcb_window_t root) {
  const ReplyPtr<xcb_randr_get_monitors_reply_t> reply = RandrMonitorList(connection, root);
  if (!reply) return {};
  std::vector<QRect> monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    monitors.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
  }
  return monitors;
}

// Older servers, and servers whose screens are joined by Xinerama.
std::vector<QRect> XineramaScreens(xcb_connection_t* connection) {
  if (!HasExtension(connection, &xcb_xinerama_id)) return {};
  ReplyPtr<xcb_xinerama_is_active_reply_t> active(
      xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr));
  // The extension can be present while Xinerama is switched off.
  if (!active || active->state == 0) return {};
  ReplyPtr<xcb_xinerama_query_screens_reply_t> reply(xcb_xinerama_query_screens_reply(
      connection, xcb_xinerama_query_screens(connection), nullptr));
  if (!reply) return {};
  std::vector<QRect> screens;
  const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply.get());
  const int count = xcb_xinerama_query_screens_screen_info_length(reply.get());
  for (int i = 0; i < count; ++i) {
    screens.emplace_back(info[i].x_org, info[i].y_org, info[i].width, info[i].height);
  }
  return screens;
}

// The parts of `areas` on the root window; those wholly off it are dropped.
std::vector<QRect> OnRoot(const std::vector<QRect>& areas, const QRect& root) {
  std::vector<QRect> visible;
  for (const QRect& area : areas) {
    // On a 1920x1080 root, a 1280x1024 monitor at x 1900 leaves a strip 20 wide and 1024 high.
    const QRect part = area.intersected(root);
    if (!part.isEmpty()) visible.push_back(part);
  }
  return visible;
}

}  // namespace

std::vector<QRect> X11MonitorAreas(xcb_connection_t* connection, const xcb_screen_t* screen) {
  const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);
  // Asked together: one round trip for both extensions' presence.
  xcb_prefetch_extension_data(connection, &xcb_randr_id);
  xcb_prefetch_extension_data(connection, &xcb_xinerama_id);
  std::vector<QRect> monitors = OnRoot(RandrMonitors(connection, screen->root), root);
  // A server whose screens Xinerama joins may report a single RandR monitor.
  if (monitors.size() < 2) monitors = OnRoot(XineramaScreens(connection), root);
  // Counted after clipping, so two monitors with one wholly off the root also end here. Equal
  // areas are not merged: two mirrored monitors count as two.
  if (monitors.size() < 2) return {root};
  return monitors;
}

std::vector<std::string> X11MonitorNames() {
  // xcb_connect returns an object even when it fails, so failure shows only in the error check
  // below, and that object too has to be disconnected.
  const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  const ReplyPtr<xcb_randr_get_monitors_reply_t> reply =
      RandrMonitorList(connection.get(), screen->root);
  if (!reply) return {};
  std::vector<std::string> names;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    // RandR gives the name as an atom, so each monitor costs a round trip to get its text.
    const ReplyPtr<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(
        connection.get(), xcb_get_atom_name(connection.get(), it.data->name), nullptr));
    // A failed lookup skips that monitor, so the list can be shorter than RandR's and positions in
    // it need not match.
    if (name) {
      // The text in the reply has no terminating zero; its length must be passed.
      names.emplace_back(xcb_get_atom_name_name(name.get()),
                         xcb_get_atom_name_name_length(name.get()));
    }
  }
  return names;
}

}  // namespace host::qt
