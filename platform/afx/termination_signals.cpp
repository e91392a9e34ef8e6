#include "platform/afx/termination_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/winapi/session_end.h"
#include "platform/winapi/window.h"

void AfxCloseMainWindowOnTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGINT);
  // Blocked everywhere and taken by one waiting thread: no work in a signal handler.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const DWORD userInterfaceThread = GetCurrentThreadId();
  std::thread([signals, userInterfaceThread] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) == 0) winapi::RequestSessionEnd(userInterfaceThread);
    }
  }).detach();
}
