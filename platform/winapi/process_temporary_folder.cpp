#include "platform/winapi/process_temporary_folder.h"

#include <memory>
#include <mutex>

#include "platform/winapi/paths.h"
#include "platform/winapi/temporary_folder.h"

namespace winapi {
namespace {

struct ProcessFolder {
  std::mutex mutex;
  std::unique_ptr<TemporaryFolder> folder;
  std::string path;  // empty until the first call
};

ProcessFolder& Process() {
  // Never destroyed: a thread may still use it while the process ends.
  static ProcessFolder* const process = new ProcessFolder;
  return *process;
}

std::string Root() { return UserCacheDir() + "/tmp"; }

}  // namespace

std::string ProcessTemporaryFolder() {
  ProcessFolder& process = Process();
  std::lock_guard lock(process.mutex);
  if (process.path.empty()) {
    process.folder = TemporaryFolder::Claim(Root());
    process.path = process.folder != nullptr ? process.folder->Path() : Root();
  }
  return process.path;
}

void EmptyProcessTemporaryFolder() {
  ProcessFolder& process = Process();
  std::lock_guard lock(process.mutex);
  if (process.folder != nullptr) process.folder->Empty();
}

void RemoveProcessTemporaryFolder() {
  ProcessFolder& process = Process();
  std::lock_guard lock(process.mutex);
  process.folder.reset();
  // Not claimed yet: none is claimed now, and what a late file in the root
  // leaves is removed by the next start.
  if (process.path.empty()) process.path = Root();
}

}  // namespace winapi
