// CBreloDlg: the settings dialog, editing the image directory and the
// minutes between changes as two texts.
//
// Threading: user-interface thread.
#pragma once

#include "dialogs/folder_dialog.h"
#include "platform/afx/dialog.h"
#include "platform/afx/string.h"

class CBreloDlg : public CDialog {
 public:
  CBreloDlg();
  ~CBreloDlg() override;

  CFolderDialog m_folderBrowser;
  CString m_directoryText;
  CString m_minutesText;

 protected:
  HICON m_appIcon;

  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnBrowseClicked();

  DECLARE_MESSAGE_MAP()
};
