/*
 * Keeps the process's windows and window classes in one table behind one mutex. AddWindowRecord
 * gives a record its handle, and the find, update and remove functions take that handle back.
 * Lookups return shared pointers, so a record found earlier outlives its removal. Rising handles
 * keep the window map in creation order, which WindowsBelow relies on.
 */
#include "platform/winapi/window_table.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>

namespace winapi {
namespace {

struct Table {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<WindowRecord>> windows;  // ordered by age
  std::map<std::string, std::shared_ptr<WindowClassRecord>> classes;
  ULONG_PTR nextHandle = 0x10000;
};

Table& TheTable() {
  static Table table;
  return table;
}

// Class names compare without case, as on the platform.
std::string ClassKey(const std::string& name) {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace

std::shared_ptr<WindowRecord> FindWindowRecord(HWND window) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto found = table.windows.find(window);
  return found == table.windows.end() ? nullptr : found->second;
}

HWND AddWindowRecord(const std::shared_ptr<WindowRecord>& record) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  // Handles are never reused, so a stale handle never names a new window.
  record->handle = reinterpret_cast<HWND>(table.nextHandle);
  // Handles run 0x10000, 0x10004, 0x10008 and so on, so a larger key means a younger window.
  table.nextHandle += 4;
  table.windows[record->handle] = record;
  return record->handle;
}

void RemoveWindowRecord(HWND window) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.windows.erase(window);
}

// The result is a snapshot: by the time a caller uses a handle, its window may be gone. Null lists
// the windows with no parent or owner, and windows being destroyed are included, unlike in
// TopLevelWindows.
std::vector<HWND> WindowsBelow(HWND window) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::vector<HWND> below;
  for (auto it = table.windows.rbegin(); it != table.windows.rend(); ++it) {
    if (it->second->parent == window) below.push_back(it->first);
  }
  return below;
}

std::vector<HWND> TopLevelWindows() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::vector<HWND> topLevel;
  for (const auto& [handle, record] : table.windows) {
    if ((record->style & WS_CHILD) == 0 && !record->destroying) topLevel.push_back(handle);
  }
  return topLevel;
}

// `change` runs with the lock held and the mutex is not recursive, so it must not call back into
// this table. An unknown handle is ignored.
void UpdateWindowRecord(HWND window, const std::function<void(WindowRecord&)>& change) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto found = table.windows.find(window);
  if (found != table.windows.end()) change(*found->second);
}

bool AddWindowClass(const WNDCLASSA& info) {
  if (info.lpszClassName == nullptr || info.lpfnWndProc == nullptr) return false;
  auto record = std::make_shared<WindowClassRecord>();
  record->name = info.lpszClassName;
  record->info = info;
  record->info.lpszClassName = nullptr;  // the record's own copy of the name is used
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  // emplace keeps an existing entry: after "Button", adding "BUTTON" gives the same key "button"
  // and returns false.
  return table.classes.emplace(ClassKey(record->name), record).second;
}

std::shared_ptr<WindowClassRecord> FindWindowClass(const std::string& name) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto found = table.classes.find(ClassKey(name));
  return found == table.classes.end() ? nullptr : found->second;
}

}  // namespace winapi
