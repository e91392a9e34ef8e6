/*
 * Holds icon resources in one map guarded by one mutex. A handle is simply the address of the
 * registered resource, so LoadIconA hands out the same handle for the same identifier and nothing
 * is counted or released.
 */
#include "platform/winapi/icon.h"

#include <map>
#include <memory>
#include <mutex>

namespace winapi {
namespace {

std::mutex& IconsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<UINT, std::unique_ptr<IconResource>>& Icons() {
  static std::map<UINT, std::unique_ptr<IconResource>> icons;
  return icons;
}

}  // namespace

bool RegisterIconResource(UINT id, std::vector<std::string_view> pngImages) {
  std::lock_guard lock(IconsMutex());
  // Registering an identifier again frees the earlier resource, and handles to it stop being
  // recognised.
  Icons()[id] = std::make_unique<IconResource>(IconResource{id, std::move(pngImages)});
  return true;
}

const IconResource* IconResourceOf(HICON icon) {
  std::lock_guard lock(IconsMutex());
  for (const auto& [id, resource] : Icons()) {
    // Compares addresses only; the handle is not dereferenced, so an unknown one just yields null.
    if (reinterpret_cast<HICON>(resource.get()) == icon) return resource.get();
  }
  return nullptr;
}

const IconResource* ProgramIconResource() {
  std::lock_guard lock(IconsMutex());
  // The map is ordered by identifier, so its first element is the lowest.
  return Icons().empty() ? nullptr : Icons().begin()->second.get();
}

}  // namespace winapi

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // The program names its icons by number only
  const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  std::lock_guard lock(winapi::IconsMutex());
  auto found = winapi::Icons().find(id);
  return found == winapi::Icons().end() ? nullptr : reinterpret_cast<HICON>(found->second.get());
}
