// Finds out whether the desktop has a notification area, and when one
// appears or restarts: the XEmbed tray manager (the owner of the selection
// _NET_SYSTEM_TRAY_S<screen>, announced by a MANAGER client message on the
// root window) and the StatusNotifierItem watcher on the session bus with a
// host registered.
//
// Threading: Qt's GUI thread only.
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <xcb/xcb.h>

namespace host::qt {

class NotificationAreaWatcher : public QObject {
  Q_OBJECT

 public:
  NotificationAreaWatcher();
  ~NotificationAreaWatcher() override;

  bool Exists();
  // A StatusNotifierItem host is registered: Qt's tray icon then uses it.
  bool StatusNotifierHostRegistered();

 signals:
  // A notification area appeared, or one restarted.
  void Appeared();

 private slots:
  void OnStatusNotifierHostRegistered();
  void OnWatcherRegistered();

 private:
  void WatchXEmbedManager();
  void ReadXEvents();
  bool XEmbedManagerExists();
  void WatchStatusNotifierWatcher();

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_selection = 0;
  xcb_atom_t m_manager = 0;
  std::unique_ptr<QSocketNotifier> m_xEvents;
  std::unique_ptr<QDBusServiceWatcher> m_busWatcher;
};

}  // namespace host::qt
