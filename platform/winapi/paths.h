// Where the platform's drive paths live on this machine.
//
// Threading: any thread.
#pragma once

#include <string>

namespace winapi {

// "c:/windows/x.bmp" (either slash, any case of the drive letter) becomes
// $XDG_DATA_HOME/brelo/drive_c/windows/x.bmp; any other path is returned as it is.
std::string HostPathFor(const std::string& platformPath);

// The per-user folders, from the XDG variables with their documented defaults.
std::string UserConfigDir();  // $XDG_CONFIG_HOME/brelo
std::string UserDataDir();    // $XDG_DATA_HOME/brelo

}  // namespace winapi
