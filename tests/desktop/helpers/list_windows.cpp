// Prints every window on the display, one a line:
//   ID PARENT VIEWABLE X Y WIDTH HEIGHT OVERRIDE TYPE INSTANCE CLASS TITLE
// ids in decimal (as xdotool prints them), X and Y on the screen, VIEWABLE and
// OVERRIDE as 1 or 0, TYPE the _NET_WM_WINDOW_TYPE without its prefix and in
// lower case ("-" when unset), INSTANCE and CLASS from WM_CLASS ("-" when
// unset), and the title (_NET_WM_NAME, else WM_NAME) as the rest of the line.
// Desktop tests find windows with it. Programs make and end windows all the
// time (Qt while it opens a dialog); one that goes away while the list is made
// is left out, where a tool that stops at the first X error would give no
// answer at all. Exits 2 without a display.
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

struct Window {
  xcb_window_t id;
  xcb_window_t parent;
  int originX;  // the inside's top left on the screen
  int originY;
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  auto reply = Own(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::string(name).size()), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string AtomName(xcb_connection_t* connection, xcb_atom_t atom) {
  auto reply = Own(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()),
                     static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::string PropertyBytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  auto reply = Own(xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

std::string Word(std::string text) {
  if (text.empty()) return "-";
  for (char& c : text) {
    if (c == ' ' || c == '\n' || c == '\t') c = '_';
  }
  return text;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

class WindowLister {
 public:
  explicit WindowLister(xcb_connection_t* connection)
      : m_connection(connection),
        m_netWmName(Atom(connection, "_NET_WM_NAME")),
        m_utf8(Atom(connection, "UTF8_STRING")),
        m_windowType(Atom(connection, "_NET_WM_WINDOW_TYPE")) {}

  // Walks the tree level by level, asking for a whole level at once.
  void PrintAll(xcb_window_t root) {
    std::vector<Window> level{{root, XCB_WINDOW_NONE, 0, 0}};
    while (!level.empty()) level = PrintChildren(level);
  }

 private:
  std::vector<Window> PrintChildren(const std::vector<Window>& parents) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const Window& parent : parents) trees.push_back(xcb_query_tree(m_connection, parent.id));
    std::vector<Window> children;
    for (size_t i = 0; i < parents.size(); ++i) {
      auto tree = Own(xcb_query_tree_reply(m_connection, trees[i], nullptr));
      if (!tree) continue;  // gone meanwhile
      const xcb_window_t* ids = xcb_query_tree_children(tree.get());
      for (int c = 0; c < xcb_query_tree_children_length(tree.get()); ++c) {
        children.push_back({ids[c], parents[i].id, parents[i].originX, parents[i].originY});
      }
    }
    return PrintWindows(children);
  }

  struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t type;
  };

  Requests Ask(xcb_window_t id) {
    return {xcb_get_window_attributes(m_connection, id),
            xcb_get_geometry(m_connection, id),
            xcb_get_property(m_connection, 0, id, m_netWmName, m_utf8, 0, 1024),
            xcb_get_property(m_connection, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            xcb_get_property(m_connection, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            xcb_get_property(m_connection, 0, id, m_windowType, XCB_ATOM_ATOM, 0, 1)};
  }

  // Prints the windows and returns them with their screen origins, for the next level.
  std::vector<Window> PrintWindows(std::vector<Window> windows) {
    std::vector<Requests> requests;
    for (const Window& window : windows) requests.push_back(Ask(window.id));
    std::vector<Window> printed;
    for (size_t i = 0; i < windows.size(); ++i) {
      if (Print(windows[i], requests[i])) printed.push_back(windows[i]);
    }
    return printed;
  }

  // Reads every answer (so none is left queued) and prints the window unless it went away.
  bool Print(Window& window, const Requests& asked) {
    auto attributes = Own(xcb_get_window_attributes_reply(m_connection, asked.attributes, nullptr));
    auto geometry = Own(xcb_get_geometry_reply(m_connection, asked.geometry, nullptr));
    std::string title = PropertyBytes(m_connection, asked.netName);
    const std::string name = PropertyBytes(m_connection, asked.name);
    if (title.empty()) title = name;
    const std::string wmClass = PropertyBytes(m_connection, asked.wmClass);
    const std::string type = TypeName(asked.type);
    if (!attributes || !geometry) return false;
    window.originX += geometry->x + geometry->border_width;
    window.originY += geometry->y + geometry->border_width;
    const size_t split = wmClass.find('\0');
    const std::string instance = wmClass.substr(0, split);
    std::string className = split == std::string::npos ? "" : wmClass.substr(split + 1);
    if (const size_t end = className.find('\0'); end != std::string::npos) className.resize(end);
    std::printf("%u %u %d %d %d %u %u %d %s %s %s %s\n", window.id, window.parent,
                attributes->map_state == XCB_MAP_STATE_VIEWABLE ? 1 : 0, window.originX,
                window.originY, geometry->width, geometry->height,
                attributes->override_redirect ? 1 : 0, type.c_str(), Word(instance).c_str(),
                Word(className).c_str(), OneLine(title).c_str());
    return true;
  }

  std::string TypeName(xcb_get_property_cookie_t cookie) {
    auto reply = Own(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return "-";
    std::string name =
        AtomName(m_connection, *static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get())));
    const std::string prefix = "_NET_WM_WINDOW_TYPE_";
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Word(name);
  }

  xcb_connection_t* m_connection;
  xcb_atom_t m_netWmName;
  xcb_atom_t m_utf8;
  xcb_atom_t m_windowType;
};

}  // namespace

int main() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 2;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  WindowLister(connection).PrintAll(screen->root);
  const bool lost = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  return lost ? 2 : 0;
}
