#include "platform/host/qt/wallpaper/x11_root/x11_monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>

#include "platform/host/qt/xcb_reply.h"

namespace host::qt {
namespace {

bool HasExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
  return data != nullptr && data->present != 0;
}

// RandR's monitors (version 1.5 and later), the user's own from
// `xrandr --setmonitor` included.
std::vector<QRect> RandrMonitors(xcb_connection_t* connection, xcb_window_t root) {
  if (!HasExtension(connection, &xcb_randr_id)) return {};
  ReplyPtr<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
      connection, xcb_randr_query_version(connection, 1, 5), nullptr));
  if (!version || (version->major_version == 1 && version->minor_version < 5)) return {};
  ReplyPtr<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
      connection, xcb_randr_get_monitors(connection, root, /*get_active=*/1), nullptr));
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
  if (monitors.size() < 2) return {root};
  return monitors;
}

}  // namespace host::qt
