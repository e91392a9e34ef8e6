// TEMPORARY stand-ins so the rotation tests link before the message queue,
// the registry store, the paths and the class library's message box are merged.
// Remove this file and the brelo_rotation_tests target when they land.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/afx/afx_msgbox.h"
#include "platform/host/host.h"
#include "platform/winapi/message.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/registry.h"

namespace {
// Guards the values, the open keys and the handle counter together.
std::mutex g_storeMutex;
std::map<std::string, std::string> g_store;  // "key\\value" -> REG_SZ text
// The root key is not kept, so the same subkey under two roots shares its values.
std::map<HKEY, std::string> g_openKeys;
// Counts up with each opening, so a subkey opened twice gets two handles that reach the same
// values.
std::uintptr_t g_nextKey = 0x1000;
}  // namespace

LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }

LONG RegCreateKeyA(HKEY, LPCSTR subKey, HKEY* result) {
  std::lock_guard lock(g_storeMutex);
  *result = reinterpret_cast<HKEY>(g_nextKey++);
  g_openKeys[*result] = subKey;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  std::lock_guard lock(g_storeMutex);
  auto found = g_store.find(g_openKeys[key] + "\\" + valueName);
  if (found == g_store.end()) {
    return ERROR_FILE_NOT_FOUND;
  }
  // Counts the closing null: "10" needs 3 bytes.
  DWORD needed = static_cast<DWORD>(found->second.size() + 1);
  if (type != nullptr) {
    *type = REG_SZ;
  }
  // Too small a buffer stays untouched and the caller learns the size needed. With null data the
  // call succeeds and only reports that size.
  if (data != nullptr && *dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) {
    std::memcpy(data, found->second.c_str(), needed);
  }
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD, const BYTE* data, DWORD) {
  std::lock_guard lock(g_storeMutex);
  // Type and length are ignored: the data is read as text up to its null, which the caller must
  // supply.
  g_store[g_openKeys[key] + "\\" + valueName] = reinterpret_cast<const char*>(data);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(g_storeMutex);
  // Forgets the handle only; the values stay in g_store for the next opening of that subkey.
  g_openKeys.erase(key);
  return ERROR_SUCCESS;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  // Only a plain OK box without an icon gains the exclamation mark; MB_YESNO without one stays as
  // it is.
  if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK) {
    type |= MB_ICONEXCLAMATION;
  }
  return host::Current().ShowMessageBox(text, "brelo", type);
}

namespace winapi {

std::string UserDataDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty or relative value is passed over in favour of HOME.
  if (data != nullptr && *data == '/') {
    return std::string(data) + "/brelo";
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/brelo";
}

std::string HostPathFor(const std::string& platformPath) {
  // Only a rooted path on drive C, in either case, is mapped: "C:\windows\a.bmp" becomes
  // "drive_c/windows/a.bmp" in the data folder, while "c:a.bmp" and "/tmp/a.bmp" come back
  // unchanged.
  if (platformPath.size() >= 3 && std::tolower(static_cast<unsigned char>(platformPath[0])) == 'c' &&
      platformPath[1] == ':' && (platformPath[2] == '/' || platformPath[2] == '\\')) {
    std::string rest = platformPath.substr(3);
    for (char& c : rest) {
      if (c == '\\') c = '/';
    }
    return UserDataDir() + "/drive_c/" + rest;
  }
  return platformPath;
}

}  // namespace winapi
