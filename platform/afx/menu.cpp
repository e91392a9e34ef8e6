#include "platform/afx/menu.h"

#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"

CMenu::~CMenu() {
  if (m_ownsHandle) DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT resourceId) {
  DestroyMenu();
  m_hMenu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
  m_ownsHandle = true;
  return m_hMenu != nullptr ? TRUE : FALSE;
}

BOOL CMenu::DestroyMenu() {
  m_subMenus.clear();
  if (m_hMenu == nullptr) return FALSE;
  const BOOL destroyed = m_ownsHandle ? ::DestroyMenu(m_hMenu) : FALSE;
  m_hMenu = nullptr;
  return destroyed;
}

CMenu* CMenu::GetSubMenu(int position) {
  HMENU subMenu = ::GetSubMenu(m_hMenu, position);
  if (subMenu == nullptr) return nullptr;
  auto& wrapper = m_subMenus[position];
  if (!wrapper) {
    wrapper = std::make_unique<CMenu>();
    wrapper->m_ownsHandle = false;
  }
  wrapper->m_hMenu = subMenu;
  return wrapper.get();
}

UINT CMenu::GetMenuItemCount() const {
  return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) {
  return ::SetMenuDefaultItem(m_hMenu, item, static_cast<UINT>(byPosition));
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != nullptr ? owner->GetSafeHwnd() : nullptr,
                          rect);
}
