#include "app/main_frame.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCTA create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  return 0;
}

void CMainFrame::OnClose() { CFrameWnd::OnClose(); }
