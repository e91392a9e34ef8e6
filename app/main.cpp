// Brelo's entry point on the Linux desktop.
#include <cstdio>
#include <cstdlib>

#include "app/program_identity.h"
#include "platform/afx/termination_signals.h"
#include "platform/afx/win_app.h"
#include "platform/host/qt/display_check.h"
#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/single_instance/single_instance.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/message.h"

namespace {

// Qt ends the program with exit(1) when the connection to the display breaks.
// Registered after the statics made so far, this runs before their
// destructors would: the program ends the way the loop's end does, without
// tearing anything down under the worker.
void EndWithoutStaticDestructors() {
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallIdentity(kBreloIdentity);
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
  host::Install(&desktop);
  instance->ServeLaterStarts(winapi::PlatformDesktopEvents());
  winapi::WaitThroughHostOnThisThread();

  // As late as main can: the later it is registered, the more of the
  // statics it runs before.
  std::atexit(EndWithoutStaticDestructors);
  int exitCode = AfxWinMain();
  // Without a notification area Brelo cannot be reached: the program ends
  // silently, so say why here, for the user who started it.
  if (AfxGetApp()->m_pMainWnd == nullptr && desktop.Tray().MissingAreaReason()) {
    std::fprintf(stderr, "brelo: %s\n", desktop.Tray().MissingAreaReason()->c_str());
    exitCode = 1;
  }
  // The worker is never stopped or waited for: the process ends with it
  // wherever it is, before any static object could be torn down under it.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}
