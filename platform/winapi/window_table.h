// The process's windows and window classes. Internal to the stand-in.
//
// Threading: the table is guarded by its own lock; records are shared, so a
// caller may keep one after the lock is released. Window procedures are never
// called with the lock held.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winapi/thread_queue.h"
#include "platform/winapi/window.h"

namespace winapi {

struct WindowRecord {
  HWND handle = nullptr;
  std::string className;
  std::string title;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the owner, for a top-level window
  RECT rect{};            // screen coordinates
  std::shared_ptr<ThreadQueue> queue;
  bool destroying = false;
};

struct WindowClassRecord {
  std::string name;
  WNDCLASSA info{};
};

std::shared_ptr<WindowRecord> FindWindowRecord(HWND window);
HWND AddWindowRecord(const std::shared_ptr<WindowRecord>& record);
void RemoveWindowRecord(HWND window);
// Windows whose parent or owner is `window`, newest first.
std::vector<HWND> WindowsBelow(HWND window);
std::vector<HWND> TopLevelWindows();
void UpdateWindowRecord(HWND window, const std::function<void(WindowRecord&)>& change);

bool AddWindowClass(const WNDCLASSA& info);
std::shared_ptr<WindowClassRecord> FindWindowClass(const std::string& name);

}  // namespace winapi
