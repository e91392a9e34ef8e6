// The hidden main frame window: owner of the tray icon and of its menu's commands.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/afxwin.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame() = default;
  ~CMainFrame() override = default;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA create);
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()
};
