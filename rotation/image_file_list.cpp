#include "rotation/image_file_list.h"

#include <algorithm>
#include <cstring>

#include "app/shared_settings.h"
#include "platform/winapi/files.h"

namespace {

constexpr const char* kPictureMarker = ".jpg";

// The current directory in full, however long; empty when it cannot be read.
std::string CurrentDirectory() {
  std::string text;
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  while (needed != 0) {
    text.resize(needed);
    DWORD written = GetCurrentDirectoryA(needed, text.data());
    if (written < needed) {
      text.resize(written);
      return text;
    }
    needed = written;  // it grew in between: try again with the new size
  }
  return {};
}

bool IsSelfOrParent(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

ImageFileList::ImageFileList() : m_directoryText(g_imageDirectory.Get()) {
  ScanDirectory(m_directoryText, m_directoryText);
}

bool ImageFileList::ScanDirectory(const std::string& name, const std::string& prefix) {
  if (IsSelfOrParent(name)) {
    return true;
  }
  // Below the top the current directory is the parent's, already known.
  const std::string saved =
      m_openDirectories.empty() ? CurrentDirectory() : m_openDirectories.back();
  if (saved.empty() || !SetCurrentDirectoryA(name.c_str())) {
    return true;
  }
  std::string entered = CurrentDirectory();
  bool isCycle = std::find(m_openDirectories.begin(), m_openDirectories.end(), entered) !=
                 m_openDirectories.end();
  if (!entered.empty() && !isCycle) {
    m_openDirectories.push_back(std::move(entered));
    ScanEnteredDirectory(prefix);
    m_openDirectories.pop_back();
  }
  return SetCurrentDirectoryA(saved.c_str()) != FALSE;
}

void ImageFileList::ScanEnteredDirectory(const std::string& prefix) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("*.*", &found);
  if (find == INVALID_HANDLE_VALUE) {
    return;
  }
  bool inPlace = true;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      std::string subName = found.cFileName;
      // If this directory vanished meanwhile, relative names would now lead elsewhere.
      inPlace = ScanDirectory(subName, prefix + "/" + subName);
    } else if (std::strstr(found.cFileName, kPictureMarker) != nullptr) {
      AppendEntry(prefix, found.cFileName);
    }
  } while (inPlace && FindNextFileA(find, &found));
  FindClose(find);
}

void ImageFileList::AppendEntry(const std::string& prefix, const char* fileName) {
  std::string entry = prefix + "/" + fileName;
  std::replace(entry.begin(), entry.end(), '\\', '/');
  m_entries.push_back(std::move(entry));
}
