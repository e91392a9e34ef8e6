// Where the platform's drive paths live on this machine.
//
// Threading: any thread. The XDG variables are read at each call.
#pragma once

#include <string>

namespace winapi {

// "c:/windows/x.bmp" (either slash, any case of the drive letter) becomes
// $XDG_DATA_HOME/<program>/drive_c/windows/x.bmp, and the folder that holds it is
// created if missing; any other path is returned as it is. "." and ".." are
// resolved within the drive, as the platform does: "c:/../x" is "c:/x".
std::string HostPathFor(const std::string& platformPath);

// The per-user folders, from the XDG variables with their documented defaults,
// named by the program's identity (platform/host/program_identity.h).
std::string UserConfigDir();  // $XDG_CONFIG_HOME/<program>
std::string UserDataDir();    // $XDG_DATA_HOME/<program>
std::string UserCacheDir();   // $XDG_CACHE_HOME/<program>

// Creates the missing folders above `path` (mode 0700). False when one of them
// cannot be created or is not a folder.
bool EnsureParentDirectory(const std::string& path);

}  // namespace winapi
