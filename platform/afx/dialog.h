// CDialog: a modal dialog built from a dialog template, with data exchange.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/wnd.h"
#include "platform/winapi/dialog.h"

class CDataExchange;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Builds the window from the template, runs it modally with the owner
  // disabled and destroys it again. Returns EndDialog's result (IDOK,
  // IDCANCEL), or -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  // Ends the modal loop once the current message is handled.
  void EndDialog(int result);
  // Runs DoDataExchange: controls to members (TRUE) or members to controls
  // (FALSE). FALSE when a check refused a control's text.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Exchanges the members into the controls; TRUE lets the focus go to the first tab stop.
  virtual BOOL OnInitDialog();

 protected:
  virtual void DoDataExchange(CDataExchange* exchange);
  // Reads the controls back, then ends with IDOK; a refused text keeps the dialog open.
  virtual void OnOK();
  virtual void OnCancel();
  afx_msg void OnPaint();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

 private:
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  HWND ModalOwner() const;

  DECLARE_MESSAGE_MAP()
};

// void OnPaint()
#ifndef ON_WM_PAINT
#define ON_WM_PAINT()                                                                 \
  {AfxEntryKind::Message, WM_PAINT, 0, 0, nullptr,                                    \
   [](CCmdTarget* t, WPARAM, LPARAM, void*) -> LRESULT { AFX_THIS(t)->OnPaint(); return 0; }},
#endif

// HCURSOR OnQueryDragIcon()
#ifndef ON_WM_QUERYDRAGICON
#define ON_WM_QUERYDRAGICON()                                                         \
  {AfxEntryKind::Message, WM_QUERYDRAGICON, 0, 0, nullptr,                            \
   [](CCmdTarget* t, WPARAM, LPARAM, void*) -> LRESULT {                              \
     return reinterpret_cast<LRESULT>(AFX_THIS(t)->OnQueryDragIcon());                \
   }},
#endif
