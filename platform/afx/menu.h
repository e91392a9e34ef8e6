// CMenu: a menu handle with the class library's calls on it.
//
// Threading: used on the thread that loaded the menu.
#pragma once

#include <map>
#include <memory>

#include "platform/afx/object.h"
#include "platform/winapi/menu.h"

class CWnd;

class CMenu : public CObject {
 public:
  CMenu() = default;
  // Destroys the menu it holds, unless it is a pop-up another menu owns.
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  BOOL LoadMenu(UINT resourceId);
  BOOL DestroyMenu();
  // A wrapper of the pop-up at `position`, owned by this object; null when
  // that entry has no pop-up.
  CMenu* GetSubMenu(int position);
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
  UINT EnableMenuItem(UINT item, UINT flags);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

 private:
  bool m_ownsHandle = true;
  std::map<int, std::unique_ptr<CMenu>> m_subMenus;
};
