/*
 * Turns registered menu templates into trees of menus and lets the host show them. LoadMenuA
 * builds a tree whose handles are plain addresses; a set of living menus lets the other calls
 * refuse a handle that was destroyed. TrackPopupMenu first lets the owner update the entries, then
 * passes a flat list to the host and delivers the choice as a return value or a posted command.
 * One mutex guards the templates and the living set, but not the contents of a menu.
 */
#include "platform/winapi/menu.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/host/host.h"
#include "platform/host/tray_host.h"
#include "platform/winapi/dialog.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_mirror.h"

namespace {

// Declared ahead because an entry owns a Menu while a Menu holds entries.
struct Menu;

struct MenuEntry {
  std::string text;
  UINT id = 0;
  bool separator = false;
  bool grayed = false;
  // Null for a plain entry or separator; otherwise the pop-up lives and dies with this entry.
  std::unique_ptr<Menu> popup;
};

struct Menu {
  std::vector<MenuEntry> entries;
  // A position in entries, or -1 for no default.
  int defaultPosition = -1;
};

// Function-local, like the maps below, so it is ready when resources register during static
// initialisation.
std::mutex& MenusMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<UINT, std::vector<winapi::MenuTemplateItem>>& MenuResources() {
  static std::map<UINT, std::vector<winapi::MenuTemplateItem>> resources;
  return resources;
}

// Every menu alive, top-level and pop-up, so a stale handle is refused.
std::set<const Menu*>& LiveMenus() {
  static std::set<const Menu*> live;
  return live;
}

HMENU HandleOf(Menu* menu) { return reinterpret_cast<HMENU>(menu); }

// The address is looked up before any use as a pointer, so a stale handle becomes null. The lock
// ends on return: the menu must not be destroyed by another thread while the caller uses it.
Menu* MenuOf(HMENU handle) {
  auto* menu = reinterpret_cast<Menu*>(handle);
  std::lock_guard lock(MenusMutex());
  return LiveMenus().contains(menu) ? menu : nullptr;
}

std::unique_ptr<Menu> BuildMenu(const std::vector<winapi::MenuTemplateItem>& items) {
  auto menu = std::make_unique<Menu>();
  for (const auto& item : items) {
    MenuEntry entry{item.text, item.id, item.separator, false, nullptr};
    // Recurses before the lock is taken, since the mutex is not recursive and each level locks it
    // for itself. A template with an empty popup list becomes a plain entry.
    if (!item.popup.empty()) entry.popup = BuildMenu(item.popup);
    menu->entries.push_back(std::move(entry));
  }
  std::lock_guard lock(MenusMutex());
  LiveMenus().insert(menu.get());
  return menu;
}

// Takes the whole tree out of the living set, pop-ups first, locking only after the recursion as
// BuildMenu does. It frees nothing.
void ForgetMenu(const Menu& menu) {
  for (const auto& entry : menu.entries) {
    if (entry.popup) ForgetMenu(*entry.popup);
  }
  std::lock_guard lock(MenusMutex());
  LiveMenus().erase(&menu);
}

// Searches this menu only, not its pop-ups. With entries Open (id 10), separator, Exit (id 11),
// identifier 11 and position 2 both give 2, while position 3 gives -1.
int PositionOf(const Menu& menu, UINT item, bool byPosition) {
  if (byPosition) return item < menu.entries.size() ? static_cast<int>(item) : -1;
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    if (!entry.separator && !entry.popup && entry.id == item) return static_cast<int>(i);
  }
  return -1;
}

std::vector<host::PopupMenuItem> ItemsToShow(const Menu& menu) {
  std::vector<host::PopupMenuItem> items;
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    // Copies the entries, so the host's list does not depend on the menu staying alive.
    items.push_back({entry.text, entry.id, entry.separator,
                     static_cast<int>(i) == menu.defaultPosition && !entry.separator,
                     !entry.grayed});
  }
  return items;
}

}  // namespace

namespace winapi {

bool RegisterMenuResource(UINT id, std::vector<MenuTemplateItem> entries) {
  std::lock_guard lock(MenusMutex());
  MenuResources()[id] = std::move(entries);
  return true;
}

}  // namespace winapi

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // The program names its menus by number only
  const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  std::vector<winapi::MenuTemplateItem> items;
  {
    std::lock_guard lock(MenusMutex());
    auto found = MenuResources().find(id);
    if (found == MenuResources().end()) return nullptr;
    // Copied so the lock can be dropped before BuildMenu, which takes the same mutex and would
    // otherwise deadlock.
    items = found->second;
  }
  // Ownership passes to the handle; DestroyMenu is what deletes the tree.
  return HandleOf(BuildMenu(items).release());
}

HMENU GetSubMenu(HMENU handle, int position) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr || position < 0 || static_cast<std::size_t>(position) >= menu->entries.size())
    return nullptr;
  return HandleOf(menu->entries[static_cast<std::size_t>(position)].popup.get());
}

int GetMenuItemCount(HMENU handle) {
  Menu* menu = MenuOf(handle);
  return menu == nullptr ? -1 : static_cast<int>(menu->entries.size());
}

UINT GetMenuItemID(HMENU handle, int position) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr || position < 0 || static_cast<std::size_t>(position) >= menu->entries.size())
    return static_cast<UINT>(-1);
  const MenuEntry& entry = menu->entries[static_cast<std::size_t>(position)];
  if (entry.popup) return static_cast<UINT>(-1);
  return entry.separator ? 0 : entry.id;
}

BOOL SetMenuDefaultItem(HMENU handle, UINT item, UINT byPosition) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  if (item == static_cast<UINT>(-1)) {
    menu->defaultPosition = -1;
    return TRUE;
  }
  // A failed lookup leaves the earlier default in place.
  const int position = PositionOf(*menu, item, byPosition != 0);
  if (position < 0) return FALSE;
  menu->defaultPosition = position;
  return TRUE;
}

UINT EnableMenuItem(HMENU handle, UINT item, UINT flags) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return static_cast<UINT>(-1);
  const int position = PositionOf(*menu, item, (flags & MF_BYPOSITION) != 0);
  if (position < 0) return static_cast<UINT>(-1);
  MenuEntry& entry = menu->entries[static_cast<std::size_t>(position)];
  const UINT previous = entry.grayed ? MF_GRAYED : MF_ENABLED;
  // Disabled and grayed are stored as one state, so an entry set with MF_DISABLED later reports
  // MF_GRAYED as its previous state.
  entry.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  return previous;
}

BOOL DestroyMenu(HMENU handle) {
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  // Must come before the delete, because it walks the tree to drop the addresses of the pop-ups
  // too.
  ForgetMenu(*menu);
  delete menu;
  return TRUE;
}

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  if (MenuOf(handle) == nullptr || !IsWindow(owner)) return FALSE;
  // The owner brings the entries up to date (enabled or not) first.
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  // Looked up again because the owner's handler may have destroyed the menu.
  Menu* menu = MenuOf(handle);
  if (menu == nullptr) return FALSE;
  const unsigned chosen = host::Current().Tray().ShowPopupMenu(
      ItemsToShow(*menu), {x, y}, reinterpret_cast<std::uintptr_t>(owner));
  // The command goes to one place only: with TPM_RETURNCMD nothing is posted, and 0 means no
  // command was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0) PostMessageA(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  const host::ScreenPoint at = host::Current().Tray().CursorPosition();
  *point = {at.x, at.y};
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  // Dialogs are tried first; any other window goes to the mirror.
  if (winapi::RaiseDialog(window)) return TRUE;
  winapi::MirrorActivate(window);  // a visible frame comes to the front
  return TRUE;
}
