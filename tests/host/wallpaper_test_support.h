// Small fixtures shared by the wallpaper tests: temporary folders, environment
// changes undone at the end of a test, bitmaps of known colours, and the
// helper processes (X server, session bus) each test starts for itself.
#pragma once

#include <QColor>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace wallpaper_test {

// Creates the Qt application object once, if the test program has none: Qt
// DBus and QProcess expect one.
void EnsureQtApplication();

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Sets (or, with nullopt, removes) environment variables for one test.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

// A BMP of `width` × `height`. With three colours: bands across the long side
// (left/top, middle, right/bottom), so a centred crop shows only the middle.
void WriteBitmap(const std::string& path, int width, int height, QColor colour);
void WriteBandedBitmap(const std::string& path, int width, int height, QColor first,
                       QColor middle, QColor last);

struct ToolResult {
  int exitCode = -1;
  QString output;
};
// Runs a tool to its end (watchdog: 20 s) and returns its exit code and stdout.
ToolResult RunTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A helper process that prints one line when it is ready (Xvfb -displayfd,
// dbus-daemon --print-address); killed at the end of the test.
class ReadyProcess {
 public:
  ReadyProcess(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  ~ReadyProcess();
  ReadyProcess(const ReadyProcess&) = delete;
  ReadyProcess& operator=(const ReadyProcess&) = delete;
  // The line printed when ready; empty when it failed to start or timed out.
  const QString& readyLine() const { return m_readyLine; }
  qint64 processId() const { return m_process.processId(); }

 private:
  QProcess m_process;
  QString m_readyLine;
};

// A session bus of its own; the processes it starts inherit `environment`.
class PrivateSessionBus {
 public:
  explicit PrivateSessionBus(
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  const QString& address() const { return m_daemon.readyLine(); }
  // `environment` with DBUS_SESSION_BUS_ADDRESS naming this bus.
  QProcessEnvironment ClientEnvironment(QProcessEnvironment environment =
                                            QProcessEnvironment::systemEnvironment()) const;

 private:
  ReadyProcess m_daemon;
};

// Alive and not a zombie waiting to be reaped.
bool IsRunning(pid_t process);
// Asks `condition` until it holds or `limit` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Waits (up to 20 s) until `process` runs the executable at `path`: what it
// copied from its parent at fork is gone by then. False if it ended first.
bool RunsExecutable(pid_t process, const std::string& path);

// The value of one "Name:\tvalue" line of /proc/PID/status.
std::string ProcessStatusField(pid_t process, const std::string& name);

}  // namespace wallpaper_test
