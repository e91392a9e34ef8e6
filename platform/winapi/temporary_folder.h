// A folder for one process's temporary files, below a root that every running
// copy shares. What a copy that ended without cleaning up (killed, crashed,
// the machine lost power) left below the root is removed by the next copy to
// claim a folder there; the folders of copies still running are kept, since
// each copy holds a lock on its own for as long as it lives.
//
// Threading: a TemporaryFolder may be used from any thread, one call at a
// time. Claims may run in several processes at once.
#pragma once

#include <memory>
#include <string>

namespace winapi {

class TemporaryFolder {
 public:
  // Makes `root` (mode 0700) if it is missing, removes everything in it that
  // no live TemporaryFolder holds, and makes a new folder of this object's
  // own there (mode 0700). Null when that folder cannot be made.
  static std::unique_ptr<TemporaryFolder> Claim(const std::string& root);
  // Removes the folder with everything in it. Once it is gone nothing can be
  // made in it any more, not even by a thread that is writing there now.
  ~TemporaryFolder();

  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // Removes the files in the folder; the folder and its claim stay. Throws
  // nothing.
  void Empty() const;

 private:
  TemporaryFolder(std::string path, int lock);

  std::string m_path;
  std::string m_aside;  // where the folder is moved while it is removed
  int m_lock;  // open while the folder is claimed; its lock marks the folder live
};

}  // namespace winapi
