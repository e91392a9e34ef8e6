/*
 * Removes the temporary folder and flushes stdio by hand, because the _Exit that follows runs no
 * handlers or destructors.
 */
#include "platform/winapi/process_end.h"

#include <cstdio>
#include <cstdlib>

#include "platform/winapi/process_temporary_folder.h"

namespace winapi {
namespace {

void EndAfterExit() { EndProcessNow(1); }

}  // namespace

void EndProcessNow(int exitCode) {
  RemoveProcessTemporaryFolder();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void EndProcessNowOnExit() { std::atexit(EndAfterExit); }

}  // namespace winapi
