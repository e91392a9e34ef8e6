// The hidden main frame window: owner of the tray icon and of its menu's commands.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/afxwin.h"
#include "tray/system_tray.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame() = default;
  ~CMainFrame() override = default;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA create);
  afx_msg void OnClose();

  afx_msg void OnTrayAnimate();
  afx_msg void OnTrayShow();
  afx_msg void OnTrayHide();
  afx_msg void OnTrayReadd();
  afx_msg void OnTrayNothing();
  afx_msg void OnTrayFocus();
  afx_msg void OnRestoreFromTray();
  afx_msg void OnSendToTray();
  afx_msg void OnUpdateTrayShow(CCmdUI* state);
  // Restore: while the frame is neither minimised nor visible.
  afx_msg void OnUpdateRestoreFromTray(CCmdUI* state);
  // Send: while the frame is visible and not minimised.
  afx_msg void OnUpdateSendToTray(CCmdUI* state);
  // 32775 to 32778: enabled while the icon is not hidden.
  afx_msg void OnUpdateWhileIconShown(CCmdUI* state);

  CSystemTray m_trayIcon;

  DECLARE_MESSAGE_MAP()
};
