// The notification area as Brelo learns of it from the StatusNotifierItem
// watcher on a session bus of the test's own: a watcher that answers only
// once Brelo's thread has handled events again is still heard. A thread that
// waited for the answer would wait in vain until its call timed out.
#include "platform/host/qt/tray/notification_area_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QSignalSpy>
#include <QThread>
#include <chrono>
#include <future>
#include <utility>
#include <vector>

#include "platform/host/qt/tray/qt_tray.h"
#include "tests/host/wallpaper_test_support.h"
#include "tests/support/ignored_desktop_events.h"

namespace {

using wallpaper_test::PrivateSessionBus;
using wallpaper_test::ScopedEnvironment;

constexpr int kGenerousMs = 60000;

// A StatusNotifierWatcher with a host, on a thread of its own, that answers a
// question only after the asking program's thread has run one more event.
class SlowStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)

 public:
  bool IsStatusNotifierHostRegistered() const {
    auto turned = std::make_shared<std::promise<void>>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turned] { turned->set_value(); }, Qt::QueuedConnection);
    turned->get_future().wait_for(std::chrono::milliseconds(kGenerousMs));
    return true;
  }
};

// Puts the slow watcher on `busAddress` under the watcher's well-known name.
class SlowWatcherOnTheBus {
 public:
  explicit SlowWatcherOnTheBus(const QString& busAddress)
      : m_bus(QDBusConnection::connectToBus(busAddress, "slow-watcher")) {
    m_thread.start();
    m_watcher.moveToThread(&m_thread);
    m_registered = m_bus.registerObject("/StatusNotifierWatcher", &m_watcher,
                                        QDBusConnection::ExportAllProperties) &&
                   m_bus.registerService("org.kde.StatusNotifierWatcher");
  }
  ~SlowWatcherOnTheBus() {
    QDBusConnection::disconnectFromBus("slow-watcher");
    m_thread.quit();
    m_thread.wait();
  }
  bool registered() const { return m_registered; }

 private:
  QThread m_thread;
  SlowStatusNotifierWatcher m_watcher;
  QDBusConnection m_bus;
  bool m_registered = false;
};

using NoDesktopEvents = IgnoredDesktopEvents;

class NotificationAreaWatcherTest : public testing::Test {
 protected:
  // The bus must be named before Qt's session bus connection is first made.
  NotificationAreaWatcherTest() { wallpaper_test::EnsureQtApplication(); }

  PrivateSessionBus m_bus;
  // No X display: only the session bus can tell of a notification area.
  ScopedEnvironment m_environment{
      {{"DBUS_SESSION_BUS_ADDRESS", m_bus.address().toStdString()}, {"DISPLAY", std::nullopt}}};
};

TEST_F(NotificationAreaWatcherTest, AWatcherComingUpSlowlyIsHeardAsANotificationArea) {
  ASSERT_FALSE(m_bus.address().isEmpty()) << "no private session bus";
  host::qt::NotificationAreaWatcher watcher;
  EXPECT_FALSE(watcher.Exists());
  EXPECT_FALSE(watcher.Ready());
  QSignalSpy appeared(&watcher, &host::qt::NotificationAreaWatcher::Appeared);
  // What the watcher tells at each change: (Exists, Ready).
  std::vector<std::pair<bool, bool>> told;
  QObject::connect(&watcher, &host::qt::NotificationAreaWatcher::Changed, &watcher,
                   [&] { told.emplace_back(watcher.Exists(), watcher.Ready()); });

  // A panel restarts: its watcher comes up and takes its time to answer.
  SlowWatcherOnTheBus slow(m_bus.address());
  ASSERT_TRUE(slow.registered());
  ASSERT_TRUE(!appeared.isEmpty() || appeared.wait(kGenerousMs)) << "the watcher's answer was lost";
  // The bus daemon told of the owner before the watcher answered anything.
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), std::make_pair(true, false));
  EXPECT_TRUE(watcher.StatusNotifierHostRegistered());
  EXPECT_TRUE(watcher.Ready());
}

TEST_F(NotificationAreaWatcherTest, TheFirstIconWaitsForASlowWatcherWithoutBlockingTheThread) {
  ASSERT_FALSE(m_bus.address().isEmpty()) << "no private session bus";
  SlowWatcherOnTheBus slow(m_bus.address());
  ASSERT_TRUE(slow.registered());
  NoDesktopEvents events;
  host::qt::QtTray tray(events);
  EXPECT_TRUE(tray.WaitForNotificationArea(std::chrono::milliseconds(kGenerousMs)));
}

}  // namespace

#include "notification_area_watcher_test.moc"
