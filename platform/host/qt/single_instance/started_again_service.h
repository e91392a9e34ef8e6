// The running program's side of a later start: it owns the session's instance
// name on the session bus and reports each StartedAgain call.
//
// The interface is named after the program's identity, known only at run
// time, so the object answers its calls itself instead of through Qt's
// class-info export.
//
// Threading: made, used and destroyed on the GUI thread, after the Qt
// application object exists; calls arrive there too.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <functional>

namespace host::qt {

class StartedAgainService : public QDBusVirtualObject {
  Q_OBJECT

 public:
  // Connects to the bus at `busAddress` (no bus: nothing is served) and asks
  // for `busName`. `onStartedAgain` runs for each request.
  StartedAgainService(const QString& busAddress, const QString& busName,
                      std::function<void()> onStartedAgain);
  ~StartedAgainService() override;

  // True once the bus name is ours and requests can arrive.
  bool IsServing() const { return m_serving; }
  // True when another connection already owns the bus name.
  bool IsTakenElsewhere() const { return m_takenElsewhere; }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QString m_connectionName;
  QString m_interface;
  QDBusConnection m_bus;
  std::function<void()> m_onStartedAgain;
  bool m_serving = false;
  bool m_takenElsewhere = false;
};

}  // namespace host::qt
