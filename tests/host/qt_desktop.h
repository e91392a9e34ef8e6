// The real Qt host for host tests: one per test program (Qt allows one
// application object), installed for the calling test's lifetime.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "platform/host/qt/qt_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"

namespace testing_support {

inline host::qt::QtHost& TheQtHost() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // an explicit choice stays
  static int argc = 1;
  static char name[] = "brelo_host_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics may be gone by the time a static host
  // would be, and the process ends right after the tests anyway.
  static auto* qtHost = new host::qt::QtHost(argc, argv, winapi::PlatformDesktopEvents());
  return *qtHost;
}

class QtDesktop {
 public:
  QtDesktop() {
    host::Install(&TheQtHost());
    winapi::WaitThroughHostOnThisThread();
  }
  ~QtDesktop() {
    winapi::PumpPendingMessages();
    // Windows closed last are deleted now: left to the process's exit, Qt 6.8
    // deletes them after its platform plugin is gone, and crashes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host::Install(nullptr);
  }
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;
};

// Runs `action` once a top-level window of `objectNameOrTitle` has been shown.
class WhenShown : public QObject {
 public:
  WhenShown(QString objectNameOrTitle, std::function<void(QWidget*)> action)
      : m_name(std::move(objectNameOrTitle)), m_action(std::move(action)) {
    qApp->installEventFilter(this);
  }
  ~WhenShown() override { qApp->removeEventFilter(this); }

  bool fired = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (fired || event->type() != QEvent::Show || widget == nullptr || !widget->isWindow() ||
        (widget->objectName() != m_name && widget->windowTitle() != m_name)) {
      return false;
    }
    fired = true;
    // Act once the show has been handled.
    QTimer::singleShot(0, widget, [this, widget] { m_action(widget); });
    return false;
  }

 private:
  QString m_name;
  std::function<void(QWidget*)> m_action;
};

// Fails the test and closes every window if it is still running after the
// watchdog's time: a modal loop that never ends must not hang the run.
class Watchdog {
 public:
  Watchdog() {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [] {
      ADD_FAILURE() << "watchdog: the dialog did not end";
      for (QWidget* window : QApplication::topLevelWidgets()) window->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    m_timer.start(20000);
  }

 private:
  QTimer m_timer;
};

}  // namespace testing_support
