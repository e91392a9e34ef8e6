// Starts the program named on the command line as a tied process (or, after
// --own-session, one in a session of its own), prints its
// process id, and ends at once the way Brelo does: with the termination
// signals blocked for sigwait, and through std::_Exit, without clean-up.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/setters/tied_process.h"

int main(int argc, char** argv) {
  const bool ownSession = argc > 1 && std::string(argv[1]) == "--own-session";
  if (ownSession) {
    --argc;
    ++argv;
  }
  if (argc < 2) return 2;
  sigset_t termination;
  sigemptyset(&termination);
  sigaddset(&termination, SIGTERM);
  sigaddset(&termination, SIGINT);
  pthread_sigmask(SIG_BLOCK, &termination, nullptr);
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  const std::optional<pid_t> started = host::qt::StartProcess(
      argv[1], arguments, ownSession ? host::qt::Lifetime::OwnSession : host::qt::Lifetime::TiedToProgram);
  if (!started) return 1;
  std::printf("%d\n", static_cast<int>(*started));
  std::fflush(stdout);
  std::_Exit(0);
}
