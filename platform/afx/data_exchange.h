// Dialog data exchange: copying between a dialog's members and its controls.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/string.h"
#include "platform/afx/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
};

// Towards the control: sets its text. From the control: reads its whole text.
void DDX_Text(CDataExchange* exchange, int id, CString& value);
// Binds `control` to the dialog's control `id` at the first exchange.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
