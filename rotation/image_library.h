// Start-up of the image library.
//
// Threading: call once, on the main thread, before the rotation worker starts.
#pragma once

// Loads the library's configuration and the system's resource policy (size,
// memory, mapped and disk limits); where the policy sets none, moderate ones
// apply. Also keeps the allocator to few arenas, so memory a pass freed can
// go back to the system.
void InitializeImageLibrary(const char* argv0);
