// Start-up of the image library.
//
// Threading: call before the first use of the library, on the thread that
// makes it (the rotation worker calls it as it starts); a second call changes
// nothing.
#pragma once

// Loads the library's configuration and the system's resource policy (size
// and memory limits); where the policy sets no size limit, a moderate one applies.
// `argv0` may be null: the library then finds its own executable's path.
void InitializeImageLibrary(const char* argv0);
