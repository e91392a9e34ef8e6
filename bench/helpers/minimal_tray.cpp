// The least a Qt program does to show an icon in the notification area: the
// start-up reference for Brelo.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QPixmap picture(22, 22);
  picture.fill(Qt::darkGreen);
  QSystemTrayIcon icon{QIcon(picture)};
  icon.setToolTip(QStringLiteral("minimal"));
  icon.show();
  return application.exec();
}
