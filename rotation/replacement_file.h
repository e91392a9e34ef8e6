// Replaces a file all at once: the new content is written to a temporary file
// beside it and renamed over it only when complete and on disk, so a reader
// sees the old file or the new one, never a part.
//
// Threading: one object per thread. While an object lives it holds a lock on
// its temporary file, which tells another process the file is in use.
#pragma once

#include <string>

class ReplacementFile {
 public:
  // Creates the missing folders of `finalPath` and an empty temporary file
  // beside it; IsOpen() tells whether that worked.
  explicit ReplacementFile(std::string finalPath);
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // Where to write the new content (by name; it is created already).
  const std::string& TemporaryPath() const { return m_temporaryPath; }
  // The temporary file, open for writing at its start.
  int Descriptor() const { return m_fd; }
  // Flushes the written content to disk and renames it onto the final path.
  // A crash after it leaves the old file or the new one at that path; which
  // one is certain only after MakeRenameDurable().
  bool Commit();

  // Flushes the folder of `finalPath`, so that the last rename onto it stays
  // after a crash. Apart from Commit() so that the new file can be used first.
  static void MakeRenameDurable(const std::string& finalPath);

  // Removes the temporary files of `finalPath` that no live ReplacementFile
  // holds: those of a process that ended before it could commit or clean up.
  static void RemoveAbandoned(const std::string& finalPath);

 private:
  std::string m_finalPath;
  std::string m_temporaryPath;
  int m_fd = -1;
  bool m_committed = false;
};
