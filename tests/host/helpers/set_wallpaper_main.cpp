// Sets the desktop wallpaper to the bitmap named on the command line, the way
// the program's worker does. Exit status 0 when the desktop took it.
#include <QCoreApplication>

#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) return 2;
  return host::qt::SetDesktopWallpaper(argv[1]) ? 0 : 1;
}
