/*
 * Lists the class names of the windows that act as the desktop, over a connection that lives for
 * one call. Candidates come from the window manager's client list and from the root's children,
 * merged without duplicates. Those whose type property names the desktop type then have their
 * WM_CLASS split into strings. A failed request counts as an empty answer, so a window that closes
 * midway is passed over.
 */
#include "platform/host/qt/wallpaper/x11_desktop_windows.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/host/qt/xcb_atom.h"
#include "platform/host/qt/xcb_reply.h"

namespace host::qt {
namespace {

// xcb_connect() returns an object even when connecting failed, and that too must be handed to
// xcb_disconnect().
struct DisconnectX {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Reads up to 4096 32-bit items (windows or atoms) of a property.
std::vector<std::uint32_t> WordsOfProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t property, xcb_atom_t type) {
  // The length is counted in units of four bytes, so 4096 asks for at most 16 KiB.
  const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 4096);
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr));
  // A property that is not set comes back with format 0, and so gives an empty list.
  if (!reply || reply->format != 32) return {};
  const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes, hence the division by 4. The words are copied out before the
  // reply is freed.
  return {words, words + xcb_get_property_value_length(reply.get()) / 4};
}

// Window managers list their clients; without one the clients are the root's
// own children. Both are read, since a desktop window may be in either.
std::vector<xcb_window_t> TopLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
  std::vector<xcb_window_t> windows = WordsOfProperty(
      connection, root, InternAtom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  const ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  // Sorting puts equal ids side by side, which the removal of duplicates needs; a window found in
  // both lists would otherwise give its names twice. The result is in order of id, not of
  // stacking.
  std::ranges::sort(windows);
  const auto duplicates = std::ranges::unique(windows);
  windows.erase(duplicates.begin(), duplicates.end());
  return windows;
}

bool IsDesktopWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t typeProperty,
                     xcb_atom_t desktopType) {
  const std::vector<std::uint32_t> types =
      WordsOfProperty(connection, window, typeProperty, XCB_ATOM_ATOM);
  // A window may list several types by preference; the desktop type counts at any place among
  // them.
  return std::ranges::find(types, desktopType) != types.end();
}

// WM_CLASS holds two NUL-terminated strings: the instance, then the class.
void AppendClassNames(xcb_connection_t* connection, xcb_window_t window,
                      std::vector<std::string>& names) {
  const auto cookie =
      xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->format != 8) return;
  // The view points into the reply, so each name is copied into a string of its own below.
  const std::string_view value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  std::size_t start = 0;
  while (start < value.size()) {
    // A last string without its NUL ends at the end of the value. For "pcmanfm", NUL, "Pcmanfm",
    // NUL (16 bytes) the ends are 7 and 15, and the start at 16 stops the loop.
    const std::size_t end = std::min(value.find('\0', start), value.size());
    if (end > start) names.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> DesktopWindowClasses() {
  const std::unique_ptr<xcb_connection_t, DisconnectX> connection(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(connection.get()) != 0) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  if (screen == nullptr) return {};

  // Both atoms are looked up once here, as they are the same for every window of the connection.
  const xcb_atom_t typeProperty = InternAtom(connection.get(), "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t desktopType = InternAtom(connection.get(), "_NET_WM_WINDOW_TYPE_DESKTOP");
  std::vector<std::string> names;
  for (const xcb_window_t window : TopLevelWindows(connection.get(), screen->root)) {
    if (IsDesktopWindow(connection.get(), window, typeProperty, desktopType)) {
      AppendClassNames(connection.get(), window, names);
    }
  }
  return names;
}

}  // namespace host::qt
