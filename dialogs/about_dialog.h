// CAboutBrelo: the About box with the program's name, version, credits and icon.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/dialog.h"
#include "platform/afx/static_ctrl.h"

class CAboutBrelo : public CDialog {
  DECLARE_DYNAMIC(CAboutBrelo)

 public:
  CAboutBrelo();
  ~CAboutBrelo() override;

 protected:
  CStatic m_iconControl;

  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;

  DECLARE_MESSAGE_MAP()
};
