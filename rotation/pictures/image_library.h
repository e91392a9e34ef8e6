// Start-up of the image library.
//
// Threading: call before the first use of the library, on the thread that
// makes it (the rotation worker calls it as it starts); a second call changes
// nothing.
#pragma once

#include <string>

// Loads the library's configuration and the system's resource policy (size,
// memory, mapped and disk limits), and holds each limit to Brelo's own, which
// a stricter policy lowers further: the same pictures pass on every system. `argv0` may be null: the library then finds its own executable's
// path. Also keeps the allocator to few arenas, so memory a pass freed can
// go back to the system. The library's temporary files (the pixel cache of
// a picture too big for memory) go to `temporaryFolder`, the process's own.
void InitializeImageLibrary(const char* argv0, const std::string& temporaryFolder);
