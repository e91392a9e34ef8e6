// Start-up of the image library.
//
// Threading: call once, on the main thread, before the rotation worker starts.
#pragma once

// Loads the library's configuration and the system's resource policy (size
// and memory limits); where the policy sets no size limit, a moderate one applies.
void InitializeImageLibrary(const char* argv0);
