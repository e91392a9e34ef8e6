// A minimal notification server (org.freedesktop.Notifications) for the
// desktop tests: it owns the name on the session bus and prints one line for
// each notification asked for:
//   notify <app name>|<summary>|<body>|urgency <n>|timeout <ms>
// It prints "ready" once its name is taken.
//
// Threading: one thread, Qt's loop.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";

// Flushes each line, since output to a pipe is otherwise held back in a buffer and a waiting test
// would not see it.
void Say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

class Server : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public slots:
  // Qt derives the D-Bus signature from these parameter types, so the unused ones must stay for
  // clients' calls to match.
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout) {
    (void)replacesId;
    (void)appIcon;
    (void)actions;
    // A line break in the body becomes a backslash and an n, so that it does not split the printed
    // line.
    QString flatBody = body;
    flatBody.replace('\n', "\\n");
    // Without an urgency hint the field reads "none", which a test can tell from an urgency of 0.
    Say(QStringLiteral("notify %1|%2|%3|urgency %4|timeout %5")
            .arg(appName, summary, flatBody,
                 hints.contains("urgency") ? QString::number(hints["urgency"].toUInt())
                                           : QStringLiteral("none"))
            .arg(expireTimeout));
    // The first id is 1. A replacement gets a new id too, as `replacesId` is ignored.
    return ++m_lastId;
  }

  QStringList GetCapabilities() { return {QStringLiteral("body")}; }

  // Qt sends the return value first and then the reference parameters in order, so the reply holds
  // name, vendor, version and specification version.
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("brelo-tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("brelo-notification-server");
  }

  // Only prints the request, for example "close 3"; no signal goes back to the client.
  void CloseNotification(uint id) { Say(QStringLiteral("close %1").arg(id)); }

 private:
  uint m_lastId = 0;
};

}  // namespace

// The object is exported before the name is taken, so a client that sees the name can call it at
// once; "ready" comes last.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "notification_server: no session bus\n");
    return 1;
  }
  Server server;
  if (!bus.registerObject(kPath, &server, QDBusConnection::ExportAllSlots)) {
    std::fprintf(stderr, "notification_server: cannot export the server\n");
    return 1;
  }
  // Fails when another process owns the name, such as a desktop's own notification service.
  if (!bus.registerService(kService)) {
    std::fprintf(stderr, "notification_server: %s is taken\n", kService);
    return 1;
  }
  Say("ready");
  return application.exec();
}

#include "notification_server.moc"
