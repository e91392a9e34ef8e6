// The list of candidate pictures: every file below the image directory whose
// name contains ".jpg".
//
// Threading: built and used on the rotation worker only. The scan changes the
// process-wide current directory while it runs and restores it as it leaves
// each directory.
#pragma once

#include <string>
#include <vector>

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
  // Enters `name` (relative to the current directory), appends the matching
  // files found in it and below it with `prefix` in front, and restores the
  // current directory; false when it could not be restored.
  bool ScanDirectory(const std::string& name, const std::string& prefix);
  void ScanEnteredDirectory(const std::string& prefix);
  void AppendEntry(const std::string& prefix, const char* fileName);

  std::string m_directoryText;
  std::vector<std::string> m_entries;
  // The resolved paths of the directories being scanned, outermost first: a
  // directory link back to one of them would otherwise never end the scan.
  std::vector<std::string> m_openDirectories;
};
