// The real desktop host, on Qt 6.
//
// Threading: made, used for waiting and destroyed on the main thread, which
// becomes Qt's GUI thread. Wake, ShowMessageBox and SetWallpaper may be called
// from any thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

#include "platform/host/desktop_events.h"
#include "platform/host/host.h"
#include "platform/host/qt/geometry/qt_desktop_geometry.h"
#include "platform/host/qt/tray/qt_tray.h"
#include "platform/host/qt/dialogs/qt_dialogs.h"
#include "platform/host/qt/session/session_manager_client.h"

class QApplication;

namespace host::qt {

// Receives the wake-up events on the GUI thread and runs work handed to it.
class GuiThreadWaker : public QObject {
  Q_OBJECT

 public:
  explicit GuiThreadWaker(DesktopEvents& events) : m_events(events) {}

  std::atomic<bool> wakePending{false};

 protected:
  bool event(QEvent* event) override;

 private:
  DesktopEvents& m_events;
};

class QtHost final : public Host {
 public:
  // What happens on the desktop is reported to `events`, which outlives the host.
  QtHost(int& argc, char** argv, DesktopEvents& events);
  ~QtHost() override;

  void WaitForEvents(Clock::time_point deadline) override;
  void Wake() override;
  MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                  MessageBoxIcon icon, MessageBoxButtons buttons) override;
  bool SetWallpaper(const std::string& hostPath) override;
  QtTray& Tray() override { return *m_tray; }
  DialogHost& Dialogs() override { return *m_dialogs; }
  QtDesktopGeometry& DesktopGeometry() override { return *m_geometry; }
  // Where the host's parts report what happens on the desktop (GUI thread).
  DesktopEvents& Events() { return m_events; }

 private:
  bool OnGuiThread() const;

  DesktopEvents& m_events;
  // Taken before Qt's application object is made, which would register itself.
  std::string m_sessionManagerAddress;
  std::unique_ptr<QApplication> m_application;
  std::unique_ptr<GuiThreadWaker> m_waker;
  std::unique_ptr<QTimer> m_deadlineTimer;
  std::unique_ptr<QtTray> m_tray;
  std::unique_ptr<QtDialogs> m_dialogs;
  std::unique_ptr<QtDesktopGeometry> m_geometry;
  std::unique_ptr<SessionManagerClient> m_sessionManager;
};

}  // namespace host::qt
