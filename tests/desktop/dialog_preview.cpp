// Opens one of Brelo's dialogs on the real desktop, without the tray icon,
// so the desktop tests can look at it: `settings`, `about` or `browse`.
// Prints the text of each message box as it shows, and what the dialog ended with.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/brelo_app.h"
#include "dialogs/folder_dialog.h"
#include "platform/host/qt/qt_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/sync.h"
#include "rotation/shared_settings.h"

namespace {

// Prints "caption: <title>" and "message: <text>" when a message box shows,
// as the person reads it.
class MessageBoxReader : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && event->type() == QEvent::Show) {
      std::printf("caption: %s\nmessage: %s\n", box->windowTitle().toStdString().c_str(),
                  box->text().toStdString().c_str());
      std::fflush(stdout);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: brelo_dialog_preview settings|about|browse [directory]\n", stderr);
    return 2;
  }
  host::qt::QtHost desktop(argc, argv, winapi::PlatformDesktopEvents());
  host::Install(&desktop);
  winapi::WaitThroughHostOnThisThread();
  MessageBoxReader reader;
  qApp->installEventFilter(&reader);
  g_imageDirectory.Set(argc > 2 ? argv[2] : ".");
  g_rotateMinutes = 10;
  g_settingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);

  const char* mode = argv[1];
  if (std::strcmp(mode, "settings") == 0) {
    theApp.OnSettings();
    const bool applied = WaitForSingleObject(g_settingsChanged, 0) == WAIT_OBJECT_0;
    std::printf("applied=%d directory=%s minutes=%d\n", applied ? 1 : 0,
                g_imageDirectory.Get().c_str(), static_cast<int>(g_rotateMinutes.load()));
  } else if (std::strcmp(mode, "about") == 0) {
    theApp.OnAbout();
    std::puts("closed");
  } else {
    CFolderDialog browser;
    const int result = browser.RunBrowser();
    std::printf("result=%s folder=%s\n", result == IDOK ? "IDOK" : "IDCANCEL",
                browser.ChosenFolder().GetString());
  }
  host::Install(nullptr);
  return 0;
}
