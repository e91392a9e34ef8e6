// Dialog data exchange: copying between a dialog's members and its controls,
// and the checks (DDV_*) that may refuse what the person typed.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/string.h"
#include "platform/afx/wnd.h"

// Thrown by CDataExchange::Fail once the person has been told what is wrong;
// UpdateData catches it and reports failure.
class CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  // Notes the edit control `id` as the one a following check speaks of.
  HWND PrepareEditCtrl(int id);
  // Gives the last prepared control the focus with its whole text selected,
  // so the person can type over it, and abandons the exchange.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
};

// Towards the control: sets its text. From the control: reads its whole text.
void DDX_Text(CDataExchange* exchange, int id, CString& value);
// Binds `control` to the dialog's control `id` at the first exchange.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
// From the control: `text` must be a whole decimal number from `minimum` to
// `maximum`; otherwise the person is told "Please enter an integer between
// <minimum> and <maximum>." and the exchange fails.
void DDV_MinMaxInt(CDataExchange* exchange, const CString& text, int minimum, int maximum);
