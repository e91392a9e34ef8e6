// Test programs run as the program itself: its identity is handed down before
// any test asks the platform for a name, a folder or a bus name.
#include "app/program_identity.h"

namespace {

[[maybe_unused]] const bool kIdentityInstalled = (host::InstallIdentity(kBreloIdentity), true);

}  // namespace
