/*
 * Supports tests by changing process-wide or external state and undoing it in destructors:
 * folders, environment variables and child processes. Children are waited on with one shared time
 * limit, and a child that misses it is recorded as a test failure while the caller gets an empty
 * or default result. PrivateSessionBus builds on ReadyProcess, and RunsExecutable polls through
 * WaitUntil and IsRunning.
 */
#include "wallpaper_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QImage>
#include <QPainter>

#include "tests/host/qt_desktop.h"

namespace wallpaper_test {
namespace {
constexpr int kWatchdogMs = 20000;
}

// The host tests share one Qt application, the Qt host's.
void EnsureQtApplication() { testing_support::TheQtHost(); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brelo-wallpaper-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so afterwards the buffer holds the name of the
  // created folder.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  m_path = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(
    const std::map<std::string, std::optional<std::string>>& values) {
  for (const auto& [name, value] : values) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before the change, since setenv may invalidate the pointer from
    // getenv. Null becomes nullopt, so the destructor can tell an unset variable from an empty
    // one.
    m_saved[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : m_saved) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

void WriteBitmap(const std::string& path, int width, int height, QColor colour) {
  WriteBandedBitmap(path, width, height, colour, colour, colour);
}

void WriteBandedBitmap(const std::string& path, int width, int height, QColor first,
                       QColor middle, QColor last) {
  QImage image(width, height, QImage::Format_RGB32);
  const bool across = width >= height;
  const int band = (across ? width : height) / 3;
  QPainter painter(&image);
  const QColor colours[] = {first, middle, last};
  for (int i = 0; i < 3; ++i) {
    const int start = i * band;
    // The last band takes the division's remainder: a width of 400 gives bands of 133, 133 and
    // 134.
    const int length = i == 2 ? (across ? width : height) - start : band;
    const QRect rect = across ? QRect(start, 0, length, height) : QRect(0, start, width, length);
    painter.fillRect(rect, colours[i]);
  }
  // Painting has to end before the image is saved. A failed save then ends only this function, so
  // the calling test goes on.
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP")) << path;
}

ToolResult RunTool(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  if (!process.waitForFinished(kWatchdogMs)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
    return {};
  }
  // A crashed tool has no meaningful exit code, so it reports -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput())};
}

ReadyProcess::ReadyProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.start(program, arguments);
  // Output may arrive in fragments, so this waits for a full line; the limit restarts with each
  // fragment.
  while (!m_process.canReadLine()) {
    if (!m_process.waitForReadyRead(kWatchdogMs)) {
      ADD_FAILURE() << program.toStdString() << " did not become ready";
      return;
    }
  }
  m_readyLine = QString::fromUtf8(m_process.readLine()).trimmed();
}

ReadyProcess::~ReadyProcess() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(kWatchdogMs)) {
    m_process.kill();
    m_process.waitForFinished();
  }
}

PrivateSessionBus::PrivateSessionBus(const QProcessEnvironment& environment)
    : m_daemon(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")},
               environment) {}

QProcessEnvironment PrivateSessionBus::ClientEnvironment(QProcessEnvironment environment) const {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
  return environment;
}

bool IsRunning(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string pid, comm, state;
  if (!(stat >> pid >> comm >> state)) return false;
  return state != "Z" && state != "X";
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so it is asked at least once even with a zero
  // limit.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

bool RunsExecutable(pid_t process, const std::string& path) {
  using namespace std::chrono_literals;
  const std::string image = "/proc/" + std::to_string(process) + "/exe";
  bool runs = false;
  WaitUntil([&] {
    std::error_code error;
    runs = std::filesystem::read_symlink(image, error) == path;
    // An unreadable link gives an empty path, which counts as no match yet; a process that has
    // ended stops the wait early.
    return runs || !IsRunning(process);
  }, 20s);
  return runs;
}

std::string ProcessStatusField(pid_t process, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The colon prevents matching a longer field name. For "State" the value search starts at
    // index 6, so "State:\tS (sleeping)" yields "S (sleeping)".
    if (line.starts_with(name + ":")) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return {};
}

}  // namespace wallpaper_test
