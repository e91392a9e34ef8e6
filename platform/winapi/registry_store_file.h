// The registry store file: read whole, replaced atomically under a file lock.
//
// A change reads the file, edits it and writes a temporary file in the same
// folder, flushes it, renames it over the store and flushes the folder, all
// under an exclusive lock on a separate lock file (the rename replaces the
// store's inode, so the store itself cannot carry the lock). Two processes
// therefore lose none of each other's changes. Reading needs no lock: a rename
// is atomic, so a reader sees the old file or the new one, whole.
//
// A file that cannot be parsed is set aside as "<store>.damaged-YYYYMMDD-HHMMSS"
// (with "-2", "-3", ... when that name is taken) before a new one is written.
//
// Threading: any thread; callers in one process serialise their calls (the
// lock file alone does not order threads of one process that share nothing).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/winapi/registry_store_format.h"

namespace winapi::registry_store {

enum class FileState {
  kSound,       // parsed
  kMissing,     // no file yet: an empty store
  kDamaged,     // cannot be parsed: an empty store until a change sets it aside
  kUnreadable,  // cannot be read (permissions, not a regular file): left alone
};

struct LoadedStore {
  FileState state = FileState::kMissing;
  int error = 0;  // kUnreadable: why, as an errno value
  Store store;
};

LoadedStore LoadStoreFile(const std::string& storePath);

enum class UpdateResult { kUnchanged, kWritten, kUnreadable, kWriteFailed };

struct UpdateOutcome {
  UpdateResult result = UpdateResult::kUnchanged;
  int error = 0;           // errno of the call that failed
  std::string setAsideAs;  // where a damaged file was kept, when it was
};

// Loads the store under the exclusive lock, lets `change` edit it and, when
// `change` returns true, replaces the file. The folder is created if missing.
UpdateOutcome UpdateStoreFile(const std::string& storePath,
                              const std::function<bool(Store&)>& change);

// Removes the temporary files that a write cut short (a crash, a kill) left
// next to the store. Under the lock, so no running write loses its file;
// does nothing when the lock cannot be had (a read-only folder).
void RemoveLeftoverTemporaryFiles(const std::string& storePath);

// The system calls of the writer. Tests replace them to make a write, a flush
// or the rename fail; set them only while no other thread uses the store.
struct WriterCalls {
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;
};
WriterCalls DefaultWriterCalls();
// Returns the calls used before.
WriterCalls SetWriterCalls(WriterCalls calls);

}  // namespace winapi::registry_store
