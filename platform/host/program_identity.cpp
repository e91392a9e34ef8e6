/*
 * Keeps one copy of the identity record for the process; a separate flag tells whether it was
 * installed, and reading it earlier aborts.
 */
#include "platform/host/program_identity.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
ProgramIdentity g_identity{};
bool g_installed = false;
}  // namespace

void InstallIdentity(const ProgramIdentity& identity) {
  g_identity = identity;
  g_installed = true;
}

const ProgramIdentity& Identity() {
  if (!g_installed) {
    std::fputs("no program identity installed\n", stderr);
    std::abort();
  }
  return g_identity;
}

}  // namespace host
