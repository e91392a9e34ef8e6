#include "app/settings.h"

#include <vector>

#include "platform/afx/afx_msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/registry.h"
#include "platform/winapi/sync.h"
#include "rotation/rotation_thread.h"
#include "rotation/shared_settings.h"

namespace {

constexpr LONG kDefaultRotateMinutes = 10;

// Opens the settings key to read, which never writes: a store that cannot be
// written is still read.
LONG OpenSettingsKeyToRead(HKEY& key) {
  key = nullptr;
  return RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key);
}

// Opens the settings key, creating it on first use; null when that fails.
HKEY OpenSettingsKey() {
  HKEY key = nullptr;
  return RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS ? key : nullptr;
}

// The first start leaves the empty key behind; a store that cannot be
// written keeps none, which reads as the defaults all the same.
void CreateSettingsKeyIfMissing() {
  if (HKEY key = OpenSettingsKey()) RegCloseKey(key);
}

// The directory value's text, whatever its length; false when it is absent
// or not a text.
bool QueryDirectoryText(HKEY key, std::string& text) {
  DWORD type = REG_SZ;
  DWORD size = 0;
  if (RegQueryValueExA(key, kImageDirectoryValue, nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  std::vector<BYTE> buffer(size + 1, 0);
  if (RegQueryValueExA(key, kImageDirectoryValue, nullptr, &type, buffer.data(), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  text = reinterpret_cast<const char*>(buffer.data());  // up to the first zero byte
  return true;
}

}  // namespace

DWORD ReadRotateTime() {
  HKEY key = nullptr;
  if (OpenSettingsKeyToRead(key) != ERROR_SUCCESS) return 0;
  DWORD minutes = 0;
  DWORD type = REG_DWORD;
  DWORD size = sizeof minutes;
  // A value of another type or size counts as absent rather than as its raw bytes.
  if (RegQueryValueExA(key, kRotateTimeValue, nullptr, &type, reinterpret_cast<LPBYTE>(&minutes),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof minutes) {
    minutes = 0;
  }
  RegCloseKey(key);
  return minutes;
}

std::string ReadImageDirectory() {
  HKEY key = nullptr;
  switch (OpenSettingsKeyToRead(key)) {
    case ERROR_SUCCESS:
      break;
    case ERROR_FILE_NOT_FOUND:
      return ".";  // no settings yet: the default
    default:
      return "";
  }
  std::string directory;
  if (!QueryDirectoryText(key, directory)) directory = ".";
  RegCloseKey(key);
  return directory;
}

bool SaveSettings() {
  HKEY key = OpenSettingsKey();
  if (key == nullptr) return false;
  const DWORD minutes = static_cast<DWORD>(g_rotateMinutes.load());
  const std::string directory = g_imageDirectory.Get();
  const LONG minutesSaved =
      RegSetValueExA(key, kRotateTimeValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&minutes),
                     sizeof minutes);
  const LONG directorySaved =
      RegSetValueExA(key, kImageDirectoryValue, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(directory.c_str()),
                     static_cast<DWORD>(directory.size() + 1));
  RegCloseKey(key);
  return minutesSaved == ERROR_SUCCESS && directorySaved == ERROR_SUCCESS;
}

void ReportSaveFailure() {
  std::string reason = winapi::LastRegistryWriteFailure();
  if (reason.empty()) reason = "the file cannot be written";
  const std::string text = "Brelo couldn't save the settings to " + winapi::RegistryStorePath() +
                           ":\n" + reason +
                           ".\n\nThe new settings are used until Brelo ends.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void ReportSetAsideSettingsFile() {
  const std::string keptAs = winapi::TakeSetAsideRegistryFile();
  if (keptAs.empty()) return;
  const std::string text = "Brelo couldn't read its settings file " +
                           winapi::RegistryStorePath() + ".\n\nThe file was kept as " + keptAs +
                           ", and Brelo started a new one with the default settings.";
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void LoadSettings() {
  const LONG minutes = static_cast<LONG>(ReadRotateTime());
  const bool usable = minutes >= kMinRotateMinutes && minutes <= kMaxRotateMinutes;
  g_rotateMinutes = usable ? minutes : kDefaultRotateMinutes;
  g_imageDirectory.Set(ReadImageDirectory());
  CreateSettingsKeyIfMissing();
  g_settingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  AfxBeginThread(RotationThreadProc, nullptr, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
  ReportSetAsideSettingsFile();
}
