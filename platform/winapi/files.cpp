/*
 * Fetches the directory into an allocated string first, so its length is known before the caller's
 * buffer is touched.
 */
#include "platform/winapi/files.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
  if (!current) {
    return 0;
  }
  const std::size_t length = std::strlen(current.get());
  // "/tmp" needs 5 bytes: bufferLength 5 copies and returns 4, bufferLength 4 returns 5.
  if (buffer == nullptr || length + 1 > bufferLength) {
    return static_cast<DWORD>(length + 1);
  }
  std::memcpy(buffer, current.get(), length + 1);
  return static_cast<DWORD>(length);
}
