// The two settings in the current user's registry, and their loading at start.
//
// Threading: user-interface thread.
#pragma once

#include <string>

#include "platform/winapi/types.h"

inline constexpr LPCSTR kSettingsKey = "SOFTWARE\\Quorvane\\Brelo";
inline constexpr LPCSTR kRotateTimeValue = "Rotate Time";
inline constexpr LPCSTR kImageDirectoryValue = "Image Directory";

// Reads both settings with their defaults, creates the settings-changed event
// and starts the rotation worker.
void LoadSettings();
// The stored minutes, or 0 when nothing usable is stored.
DWORD ReadRotateTime();
// The stored directory, "." when absent or unusable, empty when the key
// cannot be opened.
std::string ReadImageDirectory();
// Writes both settings; a failure is not reported.
void SaveSettings();
