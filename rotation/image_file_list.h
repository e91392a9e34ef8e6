// The list of candidate pictures: every file below the image directory whose
// name contains ".jpg".
//
// Threading: built and used on the rotation worker only. The scan opens each
// directory relative to its parent and never changes the current directory.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "rotation/directory_handle.h"

class ImageFileList {
 public:
  // Copies g_imageDirectory and scans its whole tree; the list is complete on return.
  ImageFileList();
  virtual ~ImageFileList() = default;

  ImageFileList(const ImageFileList&) = delete;
  ImageFileList& operator=(const ImageFileList&) = delete;

  std::size_t GetCount() const { return m_entries.size(); }
  // `index` must be below GetCount().
  const std::string& GetAt(std::size_t index) const { return m_entries[index]; }

 private:
  void ScanTree();
  // Appends the matching files found in `directory` and below it, with
  // `prefix` in front; `prefix` is extended while going down and restored.
  void ScanDirectory(DirectoryHandle& directory, std::string& prefix);
  void ScanSubDirectory(const DirectoryHandle& parent, const char* name, std::string& prefix);
  bool IsKernelView(const DirectoryHandle& directory);
  void AppendEntry(const std::string& prefix, const char* fileName);

  std::string m_directoryText;
  std::vector<std::string> m_entries;
  // Each directory is scanned once, however many links lead to it: links in
  // a ladder would otherwise double the work at every rung, and a link back
  // up would never end.
  std::set<DirectoryHandle::Identity> m_scannedDirectories;
  dev_t m_topDevice = 0;
  // Per device other than the top's: whether it is a kernel's pseudo file system.
  std::map<dev_t, bool> m_pseudoDevices;
};
