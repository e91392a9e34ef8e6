#include "rotation/image_file_list.h"

#include <cstring>

#include "platform/winapi/files.h"
#include "rotation/shared_settings.h"

namespace {

constexpr const char* kPictureMarker = ".jpg";

bool IsSelfOrParent(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Relative texts are read against the current directory; one that cannot be
// told (it was removed, say) gives no list rather than a guess.
bool CurrentDirectoryIsKnown() { return GetCurrentDirectoryA(0, nullptr) != 0; }

}  // namespace

ImageFileList::ImageFileList() : m_directoryText(g_imageDirectory.Get()) { ScanTree(); }

void ImageFileList::ScanTree() {
  if (m_directoryText.empty() || IsSelfOrParent(m_directoryText.c_str()) ||
      !CurrentDirectoryIsKnown()) {
    return;
  }
  DirectoryHandle top = DirectoryHandle::Open(m_directoryText.c_str());
  if (!top.IsOpen()) {
    return;
  }
  m_topDevice = top.GetIdentity().first;
  std::string prefix = m_directoryText;
  ScanDirectory(top, prefix);
}

void ImageFileList::ScanDirectory(DirectoryHandle& directory, std::string& prefix) {
  if (!m_scannedDirectories.insert(directory.GetIdentity()).second) {
    return;
  }
  while (const dirent* entry = directory.NextEntry()) {
    if (directory.IsDirectory(*entry)) {
      if (!IsSelfOrParent(entry->d_name)) {
        ScanSubDirectory(directory, entry->d_name, prefix);
      }
    } else if (std::strstr(entry->d_name, kPictureMarker) != nullptr) {
      AppendEntry(prefix, entry->d_name);
    }
  }
}

void ImageFileList::ScanSubDirectory(const DirectoryHandle& parent, const char* name,
                                     std::string& prefix) {
  DirectoryHandle sub = parent.OpenEntry(name);
  if (!sub.IsOpen() || IsKernelView(sub)) {
    return;
  }
  const std::size_t parentLength = prefix.size();
  prefix.append(1, '/').append(name);
  ScanDirectory(sub, prefix);
  prefix.resize(parentLength);
}

// A directory of /proc, /sys and the like is entered only when the configured
// directory itself lies there: reached from elsewhere (by a link to "/", say)
// such trees are huge, change as they are read, and hold no pictures.
bool ImageFileList::IsKernelView(const DirectoryHandle& directory) {
  const dev_t device = directory.GetIdentity().first;
  if (device == m_topDevice) {
    return false;
  }
  auto known = m_pseudoDevices.find(device);
  if (known == m_pseudoDevices.end()) {
    known = m_pseudoDevices.emplace(device, directory.IsOnPseudoFileSystem()).first;
  }
  return known->second;
}

void ImageFileList::AppendEntry(const std::string& prefix, const char* fileName) {
  const std::size_t nameLength = std::strlen(fileName);
  std::string& entry = m_entries.emplace_back();
  entry.reserve(prefix.size() + 1 + nameLength);
  entry.append(prefix).append(1, '/').append(fileName, nameLength);
}
