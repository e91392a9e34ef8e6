// A minimal org.kde.StatusNotifierWatcher for the desktop tests: it owns the
// watcher's name on the session bus, says a host is registered, and prints
// one line for each item that registers ("registered <service> <path>") or
// leaves the bus ("unregistered <service>"). It prints "ready" once its name
// is taken.
//
//   --replace         takes the name from the watcher that has it, as a
//                     watcher started with --replace does; any watcher
//                     started here lets a later one take its name
//   --busy SECONDS    answers nothing for SECONDS after taking its name, as
//                     kded5 does while it runs its updates over a new home;
//                     prints "answering" once it answers
//
// Threading: one thread, Qt's loop.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <thread>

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
  QCommandLineParser options;
  const QCommandLineOption replace("replace");
  const QCommandLineOption busy("busy", "", "seconds");
  options.addOptions({replace, busy});
  options.process(application);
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
  const auto taken = bus.interface()->registerService(
      kService,
      options.isSet(replace) ? QDBusConnectionInterface::ReplaceExistingService
                             : QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::AllowReplacement);
  if (taken.value() != QDBusConnectionInterface::ServiceRegistered) {
    std::fprintf(stderr, "status_notifier_watcher: %s is taken\n", kService);
    return 1;
  }
  Say("ready");
  if (options.isSet(busy)) {
    // Calls wait in the bus's queue meanwhile, as they do for a busy kded5.
    std::this_thread::sleep_for(std::chrono::seconds(options.value(busy).toInt()));
    Say("answering");
  }
  // Another watcher took the name: this one is done.
  QObject::connect(bus.interface(), &QDBusConnectionInterface::serviceUnregistered, &application,
                   [](const QString& name) {
                     if (name == kService) QCoreApplication::quit();
                   });
  return application.exec();
}

#include "status_notifier_watcher.moc"
