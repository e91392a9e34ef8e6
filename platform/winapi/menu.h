// Menus: the program's menu resources, pop-up menus at the cursor, and the
// cursor and foreground calls that go with them.
//
// Threading: menu resources are registered during static initialisation and
// never change afterwards. A loaded menu is used on the thread that loaded it;
// TrackPopupMenu runs on the user-interface thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/winapi/types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT WM_INITMENUPOPUP = 0x0117;

// Loads a fresh copy of the menu resource; null when the module has none of
// that identifier. The copy is the caller's to destroy.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// The pop-up at `position`, owned by `menu`; null when that entry has none.
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The entry's command identifier; 0 for a separator, -1 for a pop-up entry
// or a position outside the menu.
UINT GetMenuItemID(HMENU menu, int position);
// Makes one entry the menu's default (drawn in bold); `item` is a position
// when `byPosition` is non-zero, else a command identifier; -1 clears it.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The previous state (MF_ENABLED or MF_GRAYED), or -1 for an unknown entry.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU menu);
// Sends WM_INITMENUPOPUP to `owner`, shows the menu at (x, y) and waits
// until it closes. The chosen entry's command is posted to `owner` as
// WM_COMMAND, or returned with TPM_RETURNCMD.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    LPCRECT rect);

BOOL GetCursorPos(LPPOINT point);
// The program's windows are the desktop's only through the host: a hidden
// window has nothing to raise, so this only checks the handle.
BOOL SetForegroundWindow(HWND window);

namespace winapi {

// One entry of a menu resource; `popup` holds a pop-up's entries.
struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  bool separator = false;
  std::vector<MenuTemplateItem> popup;
};

// Registers a menu resource of the program; returns true so it can
// initialise a static.
bool RegisterMenuResource(UINT id, std::vector<MenuTemplateItem> entries);

// Building blocks that read like a resource script.
inline MenuTemplateItem MenuItem(std::string text, UINT id) { return {std::move(text), id, false, {}}; }
inline MenuTemplateItem MenuSeparator() { return {"", 0, true, {}}; }
inline MenuTemplateItem Popup(std::string text, std::vector<MenuTemplateItem> entries) {
  return {std::move(text), 0, false, std::move(entries)};
}

}  // namespace winapi
