#include "platform/afx/frame_wnd.h"

#include "platform/afx/win_app.h"
#include "platform/winapi/menu.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
END_MESSAGE_MAP()

namespace {

// The update state of one menu entry, applied to the menu as it is decided.
class MenuEntryCmdUI : public CCmdUI {
 public:
  MenuEntryCmdUI(HMENU menu, UINT position) : m_menu(menu), m_position(position) {}
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    ::EnableMenuItem(m_menu, m_position, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }

 private:
  HMENU m_menu;
  UINT m_position;
};

}  // namespace

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                       CWnd* parent, LPCSTR, DWORD exStyle, CCreateContext* context) {
  if (className == nullptr) className = AfxRegisterWndClass(0);
  const int width = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  const int height = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, width, height,
                  parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr, context);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCTA create) { return CWnd::OnCreate(create); }

void CFrameWnd::OnClose() {
  // The program's frame holds no documents, so there is nothing to save or close first.
  DestroyWindow();
}

LRESULT CFrameWnd::OnInitMenuPopup(WPARAM menuHandle, LPARAM) {
  HMENU menu = reinterpret_cast<HMENU>(menuHandle);
  const int count = ::GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const UINT id = ::GetMenuItemID(menu, position);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and pop-ups
    MenuEntryCmdUI state(menu, static_cast<UINT>(position));
    state.m_nID = id;
    state.DoUpdate(this, TRUE);
  }
  return 0;
}
