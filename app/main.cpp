// Brelo's entry point on the Linux desktop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_identity.h"
#include "platform/afx/termination_signals.h"
#include "platform/afx/win_app.h"
#include "platform/host/qt/desktop_notification.h"
#include "platform/host/qt/display_check.h"
#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/single_instance/single_instance.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"
#include "platform/winapi/process_end.h"


int main(int argc, char** argv) {
  host::InstallIdentity(kBreloIdentity);
  // A write to a pipe or socket whose reader went away (a desktop service,
  // the terminal) fails with EPIPE instead of ending Brelo mid-conversion.
  std::signal(SIGPIPE, SIG_IGN);
  if (auto reason = host::qt::MissingDisplayReason()) {
    std::fprintf(stderr, "brelo: %s\n", reason->c_str());
    return 1;
  }
  auto instance = host::qt::SingleInstance::Claim();
  if (!instance) {
    std::fprintf(stderr, "Brelo is already running\n");
    return 0;
  }
  AfxCloseMainWindowOnTerminationSignals();
  host::qt::QtHost desktop(argc, argv, winapi::PlatformDesktopEvents());
  // Where no lock could be made, the session bus may still know another Brelo.
  if (!instance->ServeLaterStarts(winapi::PlatformDesktopEvents())) {
    std::fprintf(stderr, "Brelo is already running\n");
    return 0;
  }
  host::Install(&desktop);
  winapi::WaitThroughHostOnThisThread();

  // Qt ends the program with exit(1) when the connection to the display
  // breaks. As late as main can: the later it is registered, the more of the
  // statics it runs before.
  winapi::EndProcessNowOnExit();
  int exitCode = AfxWinMain();
  // Without a notification area Brelo cannot be reached: the program ends
  // silently, so say why here, to the user on the desktop (a program started
  // with the session has no terminal) and to whoever started it.
  if (AfxGetApp()->m_pMainWnd == nullptr && desktop.Tray().MissingAreaReason()) {
    const std::string& reason = *desktop.Tray().MissingAreaReason();
    host::qt::ShowDesktopNotification("Brelo cannot show its icon", reason);
    std::fprintf(stderr, "brelo: %s\n", reason.c_str());
    exitCode = 1;
  }
  // The worker is never stopped or waited for: the process ends with it
  // wherever it is, before any static object could be torn down under it.
  winapi::EndProcessNow(exitCode);
}
