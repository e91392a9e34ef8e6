// The program's membership in an X session (XSMP). The program starts with
// every session through its autostart entry, so the session manager must
// never start it again: it registers itself, asks never to be restarted and
// leaves no restart command to save. When the session manager says the
// session is over ("die"), or goes away, the program is told once, and ends
// as it ends on Quit; a broken connection never ends the process by itself.
//
// Qt would register the program on its own (with a restart command, and
// ignoring "die" outside QApplication::exec), so the address is taken out of
// the environment before Qt's application object is made.
//
// Threading: Qt's GUI thread only.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

// libSM's connection; its header's macros (Bool, True, Status) stay out of Qt's.
struct _SmcConn;

namespace host::qt {

class SessionManagerClient : public QObject {
  Q_OBJECT

 public:
  // SESSION_MANAGER, removed from the environment (also for the programs
  // started later, which are the program's helpers, not the session's); empty
  // when the session has no session manager.
  static std::string TakeAddressFromEnvironment();

  // Registers with the session manager at `address` (nothing when empty or
  // unreachable). `sessionEnding` runs once, from Qt's loop.
  SessionManagerClient(const std::string& address, std::function<void()> sessionEnding);
  ~SessionManagerClient() override;

  bool Registered() const { return m_connection != nullptr; }

 private:
  // libSM's callbacks, which reach the members below.
  struct Callbacks;

  void ReadMessages();
  void Disconnect();

  _SmcConn* m_connection = nullptr;
  std::unique_ptr<QSocketNotifier> m_messages;
  std::function<void()> m_sessionEnding;
  bool m_dieReceived = false;
};

}  // namespace host::qt
