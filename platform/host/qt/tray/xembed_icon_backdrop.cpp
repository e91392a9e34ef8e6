#include "platform/host/qt/tray/xembed_icon_backdrop.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <cstdlib>

#include "platform/host/qt/xcb_reply.h"

namespace host::qt {
namespace {

// Qt's name for the window of an XEmbed tray icon.
constexpr char kQtTrayIconWindow[] = "QSystemTrayIconSys";

// An icon in a window with an alpha channel is blended by the compositor.
constexpr std::uint8_t kArgbDepth = 32;

// Whether a repaint of the tray over `damaged` left the icon at `icon` on a
// background that is gone: it reaches under the icon and beyond it.
bool RepaintedAroundIcon(const QRect& damaged, const QRect& icon) {
  return damaged.intersects(icon) && !icon.contains(damaged);
}

// The damage extension's data, or null when the server has none.
const xcb_query_extension_reply_t* DamageExtension(xcb_connection_t* connection) {
  if (xcb_connection_has_error(connection) != 0) return nullptr;
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  if (damage == nullptr || damage->present == 0) return nullptr;
  // The server needs the client's version before the first damage object.
  ReplyPtr<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
      connection, xcb_damage_query_version(connection, 1, 1), nullptr));
  return version ? damage : nullptr;
}

}  // namespace

XEmbedIconBackdrop::XEmbedIconBackdrop() {
  Connect();
  // Qt makes an icon's window anew now and then (a new tray, a hidden icon
  // shown again): each is followed from its first showing.
  if (m_connection != nullptr) qApp->installEventFilter(this);
}

XEmbedIconBackdrop::~XEmbedIconBackdrop() {
  if (m_connection != nullptr) qApp->removeEventFilter(this);
  m_events.reset();
  // The server frees the damage objects with the connection.
  if (m_connection != nullptr) xcb_disconnect(m_connection);
}

void XEmbedIconBackdrop::Connect() {
  if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>() == nullptr) return;
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  const xcb_query_extension_reply_t* damage = DamageExtension(m_connection);
  if (damage == nullptr) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  m_damageNotify = std::uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  m_root = screens.data->root;
  m_events = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                               QSocketNotifier::Read);
  connect(m_events.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
}

bool XEmbedIconBackdrop::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() &&
      watched->objectName() == kQtTrayIconWindow) {
    FollowNewIcons();
  }
  return false;
}

void XEmbedIconBackdrop::FollowNewIcons() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const auto icon = xcb_window_t(widget->internalWinId());
    if (widget->objectName() != kQtTrayIconWindow || icon == XCB_WINDOW_NONE ||
        m_icons.count(icon) != 0) {
      continue;
    }
    // Selected before the parent is read: a dock that follows is reported.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, icon, XCB_CW_EVENT_MASK, &mask);
    Dock(icon, m_icons[icon]);
  }
  xcb_flush(m_connection);
}

void XEmbedIconBackdrop::ReadEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == m_damageNotify) {
      OnTrayDamaged(*reinterpret_cast<const xcb_damage_notify_event_t*>(event));
    } else if (type == XCB_REPARENT_NOTIFY) {
      const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      auto found = m_icons.find(reparent->window);
      if (found != m_icons.end()) Dock(found->first, found->second);
    } else if (type == XCB_DESTROY_NOTIFY) {
      const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      auto found = m_icons.find(destroyed->window);
      if (found != m_icons.end()) {
        Undock(found->second);
        m_icons.erase(found);
      }
    }
    // Errors (a tray gone with its damage object) need nothing more.
    std::free(event);
  }
  xcb_flush(m_connection);
}

// Watches the tray the icon is docked in, if any, instead of the one before.
void XEmbedIconBackdrop::Dock(xcb_window_t icon, Followed& followed) {
  Undock(followed);
  const xcb_window_t parent = ParentOf(icon);
  if (parent == XCB_WINDOW_NONE || parent == m_root) return;
  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, icon), nullptr));
  if (!geometry || geometry->depth == kArgbDepth) return;
  followed.tray = TrayWindowOf(parent);
  followed.damage = xcb_generate_id(m_connection);
  xcb_damage_create(m_connection, followed.damage, followed.tray,
                    XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
}

void XEmbedIconBackdrop::Undock(Followed& followed) {
  if (followed.damage != XCB_NONE) xcb_damage_destroy(m_connection, followed.damage);
  followed = {};
}

void XEmbedIconBackdrop::OnTrayDamaged(const xcb_damage_notify_event_t& event) {
  // Emptied, so the next repaint is reported however small it is.
  xcb_damage_subtract(m_connection, event.damage, XCB_NONE, XCB_NONE);
  const QRect damaged(event.area.x, event.area.y, event.area.width, event.area.height);
  for (const auto& [icon, followed] : m_icons) {
    if (followed.damage != event.damage) continue;
    ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, icon, followed.tray, 0, 0), nullptr));
    ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, icon), nullptr));
    if (!place || !geometry) continue;
    const QRect area(place->dst_x, place->dst_y, geometry->width, geometry->height);
    if (!RepaintedAroundIcon(damaged, area)) continue;
    // The server paints the tray's new background; Qt answers the expose
    // by drawing the icon over it.
    xcb_clear_area(m_connection, 1, icon, 0, 0, 0, 0);
  }
}

xcb_window_t XEmbedIconBackdrop::ParentOf(xcb_window_t window) {
  ReplyPtr<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
  return tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// The tray's own top-level window, which every repaint of the tray reaches:
// the highest ancestor made by the same client, below the window manager's
// frame, which may come and go.
xcb_window_t XEmbedIconBackdrop::TrayWindowOf(xcb_window_t parent) {
  const std::uint32_t clientBits = ~xcb_get_setup(m_connection)->resource_id_mask;
  xcb_window_t window = parent;
  for (xcb_window_t above = ParentOf(window);
       above != XCB_WINDOW_NONE && above != m_root && (above & clientBits) == (parent & clientBits);
       above = ParentOf(window)) {
    window = above;
  }
  return window;
}

}  // namespace host::qt
