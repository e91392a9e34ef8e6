// Keeps the program's XEmbed tray icons on the tray's current background.
//
// Where the tray offers no ARGB visual, an icon window shows the tray through
// a parent-relative background that the X server paints only when the icon
// is cleared. A tinted or transparent tray repaints itself whenever its
// background changes (a new wallpaper, a new tint, a move), and nothing tells
// the icon: the square of the old background stays behind it. So the tray's
// window is watched for damage (XDamage), and each repaint of the tray that
// reaches beyond the icon clears the icon, whose expose makes Qt draw it
// afresh over the tray's new background. The icon's own repaint stays inside
// its square and a neighbour's misses it, so neither sets off another.
//
// A connection of its own: its event masks and damage objects disturb none
// of Qt's, and its events arrive on a socket Qt's loop watches.
//
// Threading: Qt's GUI thread only.
#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>

namespace host::qt {

class XEmbedIconBackdrop : public QObject {
  Q_OBJECT

 public:
  // Follows each XEmbed icon window Qt shows from now on (none where Qt's
  // icons are StatusNotifierItems, or off X11).
  XEmbedIconBackdrop();
  ~XEmbedIconBackdrop() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Followed {
    xcb_window_t tray = XCB_WINDOW_NONE;  // the tray's own top-level window, or none
    xcb_damage_damage_t damage = XCB_NONE;
  };

  void Connect();
  // Starts following the icon windows not followed yet.
  void FollowNewIcons();
  void ReadEvents();
  void Dock(xcb_window_t icon, Followed& followed);
  void Undock(Followed& followed);
  void OnTrayDamaged(const xcb_damage_notify_event_t& event);
  xcb_window_t TrayWindowOf(xcb_window_t parent);
  xcb_window_t ParentOf(xcb_window_t window);

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = XCB_WINDOW_NONE;
  std::uint8_t m_damageNotify = 0;
  std::unique_ptr<QSocketNotifier> m_events;
  std::map<xcb_window_t, Followed> m_icons;
};

}  // namespace host::qt
