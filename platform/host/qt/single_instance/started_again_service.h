// The running Brelo's side of a later start: it owns the session's instance
// name on the session bus and reports each StartedAgain call.
//
// Threading: made, used and destroyed on the GUI thread, after the Qt
// application object exists; calls arrive there too.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace host::qt {

class StartedAgainService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.quorvane.Brelo.Instance")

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

 public slots:
  Q_SCRIPTABLE void StartedAgain();

 private:
  QString m_connectionName;
  QDBusConnection m_bus;
  std::function<void()> m_onStartedAgain;
  bool m_serving = false;
  bool m_takenElsewhere = false;
};

}  // namespace host::qt
