// The registry functions over the per-user store file. Every call reads the
// file afresh, so a value written by another running copy is seen at once.
#include "platform/winapi/registry.h"

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/winapi/paths.h"
#include "platform/winapi/registry_store_file.h"
#include "platform/winapi/registry_store_format.h"

// An open key: the path below HKEY_CURRENT_USER it was opened with.
struct HKEY__ {
  std::string path;
};

namespace {

namespace store = winapi::registry_store;

// Guards the open keys and the set-aside name, and orders this process's use
// of the store file.
std::mutex g_registryMutex;
std::set<HKEY> g_openKeys;
std::string g_setAsideAs;
thread_local std::string t_lastWriteFailure;

std::string StorePath() { return winapi::UserConfigDir() + "/registry.txt"; }

// Once per process, at its first use of the registry.
void RemoveLeftoversOfEarlierRuns() {
  static std::once_flag once;
  std::call_once(once, [] { store::RemoveLeftoverTemporaryFiles(StorePath()); });
}

std::string Describe(int error) {
  return error != 0 ? std::strerror(error) : "the file cannot be read or written";
}


bool ResolveKey(HKEY key, std::string& path) {
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return true;
  }
  if (!g_openKeys.contains(key)) return false;
  path = key->path;
  return true;
}

std::string JoinKeyPath(const std::string& parent, const std::string& child) {
  if (parent.empty()) return child;
  if (child.empty()) return parent;
  return parent + "\\" + child;
}

// The full path of `subKey` below `key`.
LONG ResolveSubKey(HKEY key, LPCSTR subKey, std::string& path) {
  std::string parentPath;
  if (!ResolveKey(key, parentPath)) return ERROR_INVALID_HANDLE;
  const std::string child = subKey == nullptr ? "" : subKey;
  if (!store::IsValidKeyPath(child)) return ERROR_INVALID_PARAMETER;
  path = JoinKeyPath(parentPath, child);
  return ERROR_SUCCESS;
}

HKEY NewOpenKey(const std::string& path) {
  HKEY opened = new HKEY__{path};
  g_openKeys.insert(opened);
  return opened;
}

// Adds the key and its missing parents; a new name joins its parent as the
// parent is spelled in the store. True when anything was added.
bool AddKeyWithParents(store::Store& contents, const std::string& path) {
  bool added = false;
  std::string spelled;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    spelled = JoinKeyPath(spelled, path.substr(start, end - start));
    auto [entry, inserted] = contents.keys.try_emplace(store::FoldCase(spelled));
    if (inserted) entry->second.path = spelled;
    spelled = entry->second.path;
    added = added || inserted;
    start = end + 1;
  }
  return added;
}

LONG ErrorFor(store::UpdateResult result) {
  switch (result) {
    case store::UpdateResult::kUnchanged:
    case store::UpdateResult::kWritten:
      return ERROR_SUCCESS;
    case store::UpdateResult::kUnreadable:
    case store::UpdateResult::kWriteFailed:
      return ERROR_ACCESS_DENIED;
  }
  return ERROR_ACCESS_DENIED;
}

// The result of a change; remembers what the user may need to be told.
LONG Finish(const store::UpdateOutcome& outcome) {
  if (!outcome.setAsideAs.empty()) g_setAsideAs = outcome.setAsideAs;
  if (outcome.result == store::UpdateResult::kUnreadable ||
      outcome.result == store::UpdateResult::kWriteFailed) {
    t_lastWriteFailure = Describe(outcome.error);
  }
  return ErrorFor(outcome.result);
}

// A text without its terminating zero byte is stored with one, so a reader
// always gets a terminated text back.
std::string ValueBytes(DWORD type, const BYTE* data, DWORD size) {
  std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  if (type == REG_SZ && (bytes.empty() || bytes.back() != '\0')) bytes += '\0';
  return bytes;
}

// Adds the key again if the store lost it (a damaged file set aside since it
// was opened), so the value is not dropped.
bool StoreValue(store::Store& contents, const std::string& keyPath, const std::string& name,
                DWORD type, const std::string& bytes) {
  bool changed = AddKeyWithParents(contents, keyPath);
  store::Key& key = contents.keys[store::FoldCase(keyPath)];
  auto [entry, inserted] = key.values.try_emplace(store::FoldCase(name));
  store::Value& value = entry->second;
  if (inserted) value.name = name;
  if (inserted || value.type != type || value.bytes != bytes) {
    value.type = type;
    value.bytes = bytes;
    changed = true;
  }
  return changed;
}

}  // namespace

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, HKEY* result) {
  RemoveLeftoversOfEarlierRuns();
  std::lock_guard lock(g_registryMutex);
  std::string path;
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  if (const LONG error = ResolveSubKey(key, subKey, path); error != ERROR_SUCCESS) return error;

  const std::string storePath = StorePath();
  store::LoadedStore loaded = store::LoadStoreFile(storePath);
  if (loaded.state == store::FileState::kUnreadable) {
    t_lastWriteFailure = Describe(loaded.error);
    return ERROR_ACCESS_DENIED;
  }
  // Only a key that is not there yet costs a write.
  if (AddKeyWithParents(loaded.store, path)) {
    const LONG error = Finish(store::UpdateStoreFile(
        storePath, [&](store::Store& contents) { return AddKeyWithParents(contents, path); }));
    if (error != ERROR_SUCCESS) return error;
  }
  *result = NewOpenKey(path);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM /*desired*/,
                   HKEY* result) {
  RemoveLeftoversOfEarlierRuns();
  std::lock_guard lock(g_registryMutex);
  std::string path;
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (const LONG error = ResolveSubKey(key, subKey, path); error != ERROR_SUCCESS) return error;

  const store::LoadedStore loaded = store::LoadStoreFile(StorePath());
  if (loaded.state == store::FileState::kUnreadable) return ERROR_ACCESS_DENIED;
  if (!path.empty() && !loaded.store.keys.contains(store::FoldCase(path))) {
    return ERROR_FILE_NOT_FOUND;
  }
  *result = NewOpenKey(path);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  std::lock_guard lock(g_registryMutex);
  std::string path;
  if (!ResolveKey(key, path)) return ERROR_INVALID_HANDLE;
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  const store::LoadedStore loaded = store::LoadStoreFile(StorePath());
  if (loaded.state == store::FileState::kUnreadable) return ERROR_ACCESS_DENIED;

  const auto foundKey = loaded.store.keys.find(store::FoldCase(path));
  if (foundKey == loaded.store.keys.end()) return ERROR_FILE_NOT_FOUND;
  const auto& values = foundKey->second.values;
  const auto foundValue = values.find(store::FoldCase(valueName == nullptr ? "" : valueName));
  if (foundValue == values.end()) return ERROR_FILE_NOT_FOUND;

  const store::Value& value = foundValue->second;
  const auto size = static_cast<DWORD>(value.bytes.size());
  if (type != nullptr) *type = value.type;
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  const DWORD room = *dataSize;
  *dataSize = size;
  if (room < size) return ERROR_MORE_DATA;
  std::memcpy(data, value.bytes.data(), size);
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  std::lock_guard lock(g_registryMutex);
  std::string path;
  if (!ResolveKey(key, path)) return ERROR_INVALID_HANDLE;
  if (type != REG_SZ && type != REG_DWORD) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && dataSize != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;

  const std::string name = valueName == nullptr ? "" : valueName;
  const std::string bytes = ValueBytes(type, data, dataSize);
  return Finish(store::UpdateStoreFile(StorePath(), [&](store::Store& contents) {
    return StoreValue(contents, path, name, type, bytes);
  }));
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(g_registryMutex);
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  if (g_openKeys.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

namespace winapi {

std::string RegistryStorePath() { return StorePath(); }

std::string LastRegistryWriteFailure() { return t_lastWriteFailure; }

std::string TakeSetAsideRegistryFile() {
  std::lock_guard lock(g_registryMutex);
  return std::exchange(g_setAsideAs, std::string());
}

}  // namespace winapi
