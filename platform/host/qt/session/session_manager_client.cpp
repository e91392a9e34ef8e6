#include "platform/host/qt/session/session_manager_client.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>
#include <utility>
#include <vector>

// Last: its macros would break Qt's headers.
#include <X11/SM/SMlib.h>

namespace host::qt {
namespace {

// libICE's own handlers print and call exit(): a session manager that goes
// away would end the process there, past the program's Quit. The broken
// connection is seen where the messages are read instead.
void IgnoreIoError(IceConn) {}
void IgnoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void IgnoreSessionError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

std::string UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::to_string(geteuid());
  }
  return found->pw_name;
}

void SetTextProperty(SmcConn connection, const char* name, const std::string& text) {
  SmPropValue value{static_cast<int>(text.size()), const_cast<char*>(text.data())};
  SmProp property{const_cast<char*>(name), const_cast<char*>(SmARRAY8), 1, &value};
  SmProp* properties[] = {&property};
  SmcSetProperties(connection, 1, properties);
}

void SetRestartNever(SmcConn connection) {
  char hint = SmRestartNever;
  SmPropValue value{1, &hint};
  SmProp property{const_cast<char*>(SmRestartStyleHint), const_cast<char*>(SmCARD8), 1, &value};
  SmProp* properties[] = {&property};
  SmcSetProperties(connection, 1, properties);
}

// Said at once and again at every save: a session manager keeps what it was
// told last, and one may save before asking.
void DescribeNeverRestarted(SmcConn connection) {
  const QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) SetTextProperty(connection, SmProgram, arguments[0].toStdString());
  SetTextProperty(connection, SmUserID, UserName());
  SetRestartNever(connection);
}

}  // namespace

struct SessionManagerClient::Callbacks {
  static void SaveYourself(SmcConn connection, SmPointer, int, Bool, int, Bool) {
    // Nothing of the program's needs saving: its settings are written on OK.
    DescribeNeverRestarted(connection);
    SmcSaveYourselfDone(connection, True);
  }
  static void Die(SmcConn, SmPointer self) {
    // The connection is closed once libSM has finished with this message.
    static_cast<SessionManagerClient*>(self)->m_dieReceived = true;
  }
  static void NothingToDo(SmcConn, SmPointer) {}
};

std::string SessionManagerClient::TakeAddressFromEnvironment() {
  const char* address = std::getenv("SESSION_MANAGER");
  std::string taken = address ? address : "";
  unsetenv("SESSION_MANAGER");
  return taken;
}

SessionManagerClient::SessionManagerClient(const std::string& address,
                                           std::function<void()> sessionEnding)
    : m_sessionEnding(std::move(sessionEnding)) {
  if (address.empty()) return;
  IceSetIOErrorHandler(IgnoreIoError);
  IceSetErrorHandler(IgnoreIceError);
  SmcSetErrorHandler(IgnoreSessionError);

  SmcCallbacks callbacks{};
  callbacks.save_yourself = {Callbacks::SaveYourself, this};
  callbacks.die = {Callbacks::Die, this};
  callbacks.save_complete = {Callbacks::NothingToDo, this};
  callbacks.shutdown_cancelled = {Callbacks::NothingToDo, this};
  char* clientId = nullptr;
  char error[256] = "";
  m_connection = SmcOpenConnection(
      const_cast<char*>(address.c_str()), nullptr, SmProtoMajor, SmProtoMinor,
      SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
          SmcShutdownCancelledProcMask,
      &callbacks, nullptr, &clientId, sizeof error, error);
  std::free(clientId);
  if (!m_connection) return;
  DescribeNeverRestarted(m_connection);
  m_messages = std::make_unique<QSocketNotifier>(
      IceConnectionNumber(SmcGetIceConnection(m_connection)), QSocketNotifier::Read);
  connect(m_messages.get(), &QSocketNotifier::activated, this,
          &SessionManagerClient::ReadMessages);
}

SessionManagerClient::~SessionManagerClient() { Disconnect(); }

void SessionManagerClient::ReadMessages() {
  const IceProcessMessagesStatus status =
      IceProcessMessages(SmcGetIceConnection(m_connection), nullptr, nullptr);
  if (status == IceProcessMessagesSuccess && !m_dieReceived) return;
  Disconnect();
  if (auto sessionEnding = std::exchange(m_sessionEnding, nullptr)) sessionEnding();
}

void SessionManagerClient::Disconnect() {
  if (!m_connection) return;
  m_messages.reset();
  // On a broken connection libICE writes nothing and only frees it.
  SmcCloseConnection(m_connection, 0, nullptr);
  m_connection = nullptr;
}

}  // namespace host::qt
