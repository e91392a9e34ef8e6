// Registry of the current user, kept in a per-user store file.
//
// Threading: every function may be called from any thread; each call reads or
// replaces the store file under a file lock, so two running copies of the
// program see each other's writes and lose none.
#pragma once

#include <string>

#include "platform/winapi/types.h"

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;

// Opens the key below `key`, creating it and its missing parents in the store.
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, HKEY* result);
// Opens an existing key below `key` and writes nothing, so it works on a store
// that cannot be written; ERROR_FILE_NOT_FOUND when the key is not there.
// `options` and `desired` are not checked: every open key can be read and written.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, HKEY* result);
// Reads a value. With `data` null only the type and size are reported. A
// buffer too small for the value gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegCloseKey(HKEY key);

namespace winapi {

// The file that holds the current user's registry.
std::string RegistryStorePath();
// The system's words for why the calling thread's last failed change of the
// registry failed ("Read-only file system"); empty when it never failed.
std::string LastRegistryWriteFailure();
// Where a damaged store file was kept when a change found it and set it aside;
// given once, then empty until the next one.
std::string TakeSetAsideRegistryFile();

}  // namespace winapi
