// The application object: start-up, and the two commands it handles itself.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/afxwin.h"

class CBreloApp : public CWinApp {
 public:
  CBreloApp() = default;

  BOOL InitInstance() override;

  afx_msg void OnAbout();
  afx_msg void OnSettings();

  DECLARE_MESSAGE_MAP()
};

extern CBreloApp theApp;
