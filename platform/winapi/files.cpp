#include "platform/winapi/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// The only pattern the program enumerates with: every entry.
constexpr std::string_view kEveryEntryPattern = "*.*";

struct FindState {
  DIR* directory;
};

// The directory attribute comes from the entry type; only an unknown type or a
// link (whose target may be a directory) costs a stat.
bool IsDirectoryEntry(DIR* directory, const dirent& entry) {
  if (entry.d_type == DT_DIR) {
    return true;
  }
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
    return false;
  }
  struct stat status {};
  if (fstatat(dirfd(directory), entry.d_name, &status, 0) != 0) {
    return false;  // a dangling link is listed as a plain file
  }
  return S_ISDIR(status.st_mode);
}

void FillFindData(DIR* directory, const dirent& entry, WIN32_FIND_DATAA& data) {
  data = WIN32_FIND_DATAA{};
  data.dwFileAttributes =
      IsDirectoryEntry(directory, entry) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // Linux names are at most 255 bytes, so they always fit with the terminator.
  std::memcpy(data.cFileName, entry.d_name, std::strlen(entry.d_name) + 1);
}

// Reads the next entry into `data`; false at the end or on a read error.
bool ReadNextEntry(DIR* directory, WIN32_FIND_DATAA& data) {
  errno = 0;
  const dirent* entry = readdir(directory);
  if (entry == nullptr) {
    return false;
  }
  FillFindData(directory, *entry, data);
  return true;
}

}  // namespace

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
  if (!current) {
    return 0;
  }
  const std::size_t length = std::strlen(current.get());
  if (buffer == nullptr || length + 1 > bufferLength) {
    return static_cast<DWORD>(length + 1);
  }
  std::memcpy(buffer, current.get(), length + 1);
  return static_cast<DWORD>(length);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (path == nullptr || *path == '\0') {
    return FALSE;
  }
  return chdir(path) == 0 ? TRUE : FALSE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (pattern == nullptr || data == nullptr || pattern != kEveryEntryPattern) {
    return INVALID_HANDLE_VALUE;
  }
  DIR* directory = opendir(".");
  if (directory == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  if (!ReadNextEntry(directory, *data)) {
    closedir(directory);
    return INVALID_HANDLE_VALUE;
  }
  return new FindState{directory};
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  if (find == nullptr || find == INVALID_HANDLE_VALUE || data == nullptr) {
    return FALSE;
  }
  return ReadNextEntry(static_cast<FindState*>(find)->directory, *data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find) {
  if (find == nullptr || find == INVALID_HANDLE_VALUE) {
    return FALSE;
  }
  auto* state = static_cast<FindState*>(find);
  closedir(state->directory);
  delete state;
  return TRUE;
}
