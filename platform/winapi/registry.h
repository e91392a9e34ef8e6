// Registry of the current user, kept in a per-user store file.
//
// Threading: every function may be called from any thread; each call reads or
// replaces the store file under a file lock, so two running copies of the
// program see each other's writes and lose none.
#pragma once

#include "platform/winapi/types.h"

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Opens the key below `key`, creating it and its missing parents in the store.
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, HKEY* result);
// Reads a value. With `data` null only the type and size are reported. A
// buffer too small for the value gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegCloseKey(HKEY key);
