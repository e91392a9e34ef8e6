// A connection of its own to the session bus, made for one task (a wallpaper
// change, a notification).
//
// Threading: any thread. Each object connects under a unique name, so threads
// never share Qt's default session connection; use the object on the thread
// that made it. Works before and without a running Qt event loop.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace host::qt {

class SessionBusConnection {
 public:
  // Connects to DBUS_SESSION_BUS_ADDRESS as it is now, else to the bus socket
  // in XDG_RUNTIME_DIR. Never starts a bus of its own.
  SessionBusConnection();
  ~SessionBusConnection();
  SessionBusConnection(const SessionBusConnection&) = delete;
  SessionBusConnection& operator=(const SessionBusConnection&) = delete;

  bool IsConnected() const;
  // True when `busName` has an owner, or the bus can start it on demand.
  bool ServiceAvailable(const QString& busName);
  // True when `busName` has an owner now.
  bool NameHasOwner(const QString& busName);
  // A blocking method call; the reply, or an error message (also when not connected).
  QDBusMessage Call(const QDBusMessage& message);

 private:
  bool NameIsActivatable(const QString& busName);

  QString m_name;
  QDBusConnection m_bus;
};

}  // namespace host::qt
