#include "platform/afx/frame_wnd.h"

#include "platform/afx/win_app.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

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
  // Brelo's frame holds no documents, so there is nothing to save or close first.
  DestroyWindow();
}
