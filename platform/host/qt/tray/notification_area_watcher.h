// Finds out whether the desktop has a notification area, whether it can take
// an icon yet, and when one appears or restarts: the XEmbed tray manager (the
// owner of the selection _NET_SYSTEM_TRAY_S<screen>, announced by a MANAGER
// client message on the root window) and the StatusNotifierItem watcher on
// the session bus.
//
// Whether a watcher is there is the bus daemon's word (the owner of its
// name), which always comes at once. The watcher itself may own its name
// long before it answers: kded5 at a first login runs its updates for 15 to
// 25 s first. So the watcher is only ever asked without waiting, with a long
// time-out; its last answer is kept and read from there. One that hangs (a
// panel restarting) must not freeze the menu and the dialogs on this thread.
//
// Threading: Qt's GUI thread only.
#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>
#include <xcb/xcb.h>

namespace host::qt {

class NotificationAreaWatcher : public QObject {
  Q_OBJECT

 public:
  // How long the watcher may take to answer a question.
  static constexpr int kWatcherAnswerMs = 90000;

  NotificationAreaWatcher();
  ~NotificationAreaWatcher() override;

  // Someone owns the watcher's name or the XEmbed tray selection: a
  // notification area is there, or coming up.
  bool Exists();
  // A notification area can take an icon now: the watcher's owner answered
  // that a host is registered, or an XEmbed tray is there and no watcher's
  // answer is awaited. Qt picks StatusNotifierItem or XEmbed when its first
  // icon is made, by asking the watcher itself; it must find it answering.
  bool Ready();
  // The watcher's current owner answered that a host is registered.
  bool StatusNotifierHostRegistered() const { return m_watcher == WatcherState::HostRegistered; }

 signals:
  // A notification area appeared, or one restarted.
  void Appeared();
  // The watcher's current owner has a host registered; a new owner knows no
  // item yet, so each must register with it again.
  void StatusNotifierHostReady();
  // Something Exists() or Ready() reads changed.
  void Changed();

 private slots:
  void OnStatusNotifierHostRegistered();

 private:
  enum class WatcherState { None, Asked, HostRegistered, NoHost };

  void WatchXEmbedManager();
  void ReadXEvents();
  bool XEmbedManagerExists();
  void WatchStatusNotifierWatcher();
  void OnWatcherOwnerChanged(const QString& owner, bool announce);
  // Asks the watcher whether a host is registered; the answer comes later.
  // `announce`: a host found then counts as a notification area appearing.
  void AskWhetherHostRegistered(bool announce);
  void SetWatcherState(WatcherState state, bool announce);

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_selection = 0;
  xcb_atom_t m_manager = 0;
  std::unique_ptr<QSocketNotifier> m_xEvents;
  std::unique_ptr<QDBusServiceWatcher> m_busWatcher;
  // The unique bus name that owns the watcher's name, empty for none.
  QString m_watcherOwner;
  WatcherState m_watcher = WatcherState::None;
  // Only the answer to the latest question counts.
  unsigned m_questionsAsked = 0;
};

}  // namespace host::qt
