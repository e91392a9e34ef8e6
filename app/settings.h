// The two settings in the current user's registry, and their loading at start.
//
// Threading: user-interface thread.
#pragma once

#include <string>

#include "app/program_identity.h"
#include "platform/winapi/types.h"

inline constexpr LPCSTR kSettingsKey = kBreloIdentity.settingsKey;
inline constexpr LPCSTR kRotateTimeValue = "Rotate Time";
inline constexpr LPCSTR kImageDirectoryValue = "Image Directory";

// The minutes between changes: at least one, at most the longest wait whose
// milliseconds fit in 32 bits. A stored value outside reads as the default.
inline constexpr LONG kMinRotateMinutes = 1;
inline constexpr LONG kMaxRotateMinutes = 71582;

// Reads both settings with their defaults, creates the settings-changed event
// and starts the rotation worker. A settings file found damaged was kept
// aside; the user is told where.
void LoadSettings();
// The stored minutes, or 0 when nothing usable is stored.
DWORD ReadRotateTime();
// The stored directory, "." when absent or unusable or when there is no key
// yet, empty when the store cannot be read.
std::string ReadImageDirectory();
// Writes both settings; false when either could not be written.
bool SaveSettings();
// Tells the user that the settings could not be saved, where and why.
void ReportSaveFailure();
// Tells the user where a damaged settings file was kept, once, if a change
// of the registry set one aside since the last call.
void ReportSetAsideSettingsFile();
