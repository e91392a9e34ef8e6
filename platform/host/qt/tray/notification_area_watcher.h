// Finds out whether the desktop has a notification area, and when one
// appears or restarts: the XEmbed tray manager (the owner of the selection
// _NET_SYSTEM_TRAY_S<screen>, announced by a MANAGER client message on the
// root window) and the StatusNotifierItem watcher on the session bus with a
// host registered.
//
// The watcher is only ever asked without waiting: one that hangs (a panel
// restarting) must not freeze the menu and the dialogs on this thread. Its
// last answer is kept and read from there.
//
// Threading: Qt's GUI thread only.
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace host::qt {

class NotificationAreaWatcher : public QObject {
  Q_OBJECT

 public:
  NotificationAreaWatcher();
  ~NotificationAreaWatcher() override;

  bool Exists();
  // A StatusNotifierItem host is registered, as far as the watcher has said:
  // Qt's tray icon then uses it. False while its first answer is awaited.
  bool StatusNotifierHostRegistered() const;
  // Keeps handling Qt's events until the watcher's first answer (or the lack
  // of one) is in.
  void AwaitStatusNotifierAnswer();

 signals:
  // A notification area appeared, or one restarted.
  void Appeared();
  // The watcher answered whether a host is registered, or could not.
  void StatusNotifierAnswered();

 private slots:
  void OnStatusNotifierHostRegistered();
  void OnWatcherRegistered();
  void OnWatcherUnregistered();

 private:
  void WatchXEmbedManager();
  void ReadXEvents();
  bool XEmbedManagerExists();
  void WatchStatusNotifierWatcher();
  // Asks the watcher whether a host is registered; the answer comes later.
  // `announce`: a host found then counts as a notification area appearing.
  void AskWhetherHostRegistered(bool announce);

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_selection = 0;
  xcb_atom_t m_manager = 0;
  std::unique_ptr<QSocketNotifier> m_xEvents;
  std::unique_ptr<QDBusServiceWatcher> m_busWatcher;
  // Nothing until the watcher first answered.
  std::optional<bool> m_hostRegistered;
  // Only the answer to the latest question counts.
  unsigned m_questionsAsked = 0;
};

}  // namespace host::qt
