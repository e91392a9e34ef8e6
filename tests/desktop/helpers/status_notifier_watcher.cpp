// A minimal org.kde.StatusNotifierWatcher for the desktop tests: it owns the
// watcher's name on the session bus, says a host is registered, and prints
// one line for each item that registers ("registered <service> <path>") or
// leaves the bus ("unregistered <service>"). It prints "ready" once its name
// is taken.
//
// Threading: one thread, Qt's loop.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <cstdio>

namespace {

const char kService[] = "org.kde.StatusNotifierWatcher";
const char kPath[] = "/StatusNotifierWatcher";
const char kItemPath[] = "/StatusNotifierItem";

void Say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

class Watcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

 public:
  explicit Watcher(const QDBusConnection& bus)
      : m_itemsLeaving(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&m_itemsLeaving, &QDBusServiceWatcher::serviceUnregistered, this,
            &Watcher::OnServiceGone);
  }

  bool IsStatusNotifierHostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }
  QStringList RegisteredStatusNotifierItems() const { return m_items; }

 public slots:
  // The argument is a bus name (the item lives at /StatusNotifierItem) or,
  // for some implementations, an object path on the caller's connection.
  void RegisterStatusNotifierItem(const QString& serviceOrPath) {
    const bool isPath = serviceOrPath.startsWith('/');
    const QString service = isPath ? message().service() : serviceOrPath;
    const QString path = isPath ? serviceOrPath : QString(kItemPath);
    const QString item = service + path;
    if (!m_items.contains(item)) m_items.append(item);
    m_itemsLeaving.addWatchedService(service);
    Say("registered " + service + " " + path);
    emit StatusNotifierItemRegistered(item);
  }

  void RegisterStatusNotifierHost(const QString& service) {
    Say("host " + service);
    emit StatusNotifierHostRegistered();
  }

 signals:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierItemUnregistered(const QString& item);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

 private:
  void OnServiceGone(const QString& service) {
    m_itemsLeaving.removeWatchedService(service);
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
      if (!m_items[i].startsWith(service + '/')) continue;
      emit StatusNotifierItemUnregistered(m_items[i]);
      m_items.removeAt(i);
    }
    Say("unregistered " + service);
  }

  QDBusServiceWatcher m_itemsLeaving;
  QStringList m_items;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "status_notifier_watcher: no session bus\n");
    return 1;
  }
  Watcher watcher(bus);
  if (!bus.registerObject(kPath, &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                              QDBusConnection::ExportAllProperties)) {
    std::fprintf(stderr, "status_notifier_watcher: cannot export the watcher\n");
    return 1;
  }
  if (!bus.registerService(kService)) {
    std::fprintf(stderr, "status_notifier_watcher: %s is taken\n", kService);
    return 1;
  }
  Say("ready");
  return application.exec();
}

#include "status_notifier_watcher.moc"
