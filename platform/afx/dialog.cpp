/*
 * Runs a modal dialog from a resource template: DoModal creates the window, builds its controls,
 * sends WM_INITDIALOG and loops until EndDialog gives the result. UpdateData passes through the
 * derived class's DoDataExchange, filling the controls at the start and reading them back on OK.
 */
#include "platform/afx/dialog.h"

#include "platform/afx/data_exchange.h"
#include "platform/afx/win_app.h"
#include "platform/winapi/msgbox.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

// Without an explicit parent, the thread's main window is the owner; null means the dialog has
// none.
HWND CDialog::ModalOwner() const {
  if (m_pParentWnd != nullptr) return m_pParentWnd->GetSafeHwnd();
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread != nullptr ? thread->GetMainWnd() : nullptr;
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

INT_PTR CDialog::DoModal() {
  const DLGTEMPLATEEX* dialogTemplate = winapi::FindDialogResource(MAKEINTRESOURCEA(m_nIDTemplate));
  if (dialogTemplate == nullptr) return -1;

  // The owner is disabled before the dialog shows and enabled again before
  // the dialog goes, so the focus returns to it.
  HWND owner = ModalOwner();
  // Remembered so that an owner that was already disabled, perhaps by another dialog, stays so
  // afterwards.
  const bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);

  INT_PTR result = -1;
  // WS_VISIBLE is masked out so that the window does not appear before its controls exist. If
  // creation fails, the result stays -1 and the owner is still enabled again.
  if (CreateEx(dialogTemplate->exStyle, AfxRegisterWndClass(0), dialogTemplate->caption,
               dialogTemplate->style & ~WS_VISIBLE, dialogTemplate->x, dialogTemplate->y,
               dialogTemplate->cx, dialogTemplate->cy, owner, nullptr)) {
    HWND firstTabStop = winapi::BuildDialog(m_hWnd, *dialogTemplate);
    const LRESULT focusDefault =
        SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), 0);
    // An OnInitDialog that has set the focus itself returns FALSE to keep it.
    if (focusDefault != FALSE && firstTabStop != nullptr) ::SetFocus(firstTabStop);
    result = winapi::RunModalLoop(m_hWnd);
  }
  if (disabledOwner) ::EnableWindow(owner, TRUE);
  if (m_hWnd != nullptr) DestroyWindow();
  return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (const CUserException&) {
    return FALSE;  // the person has been told, and the control is selected
  }
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  // A refused field leaves the modal loop running, so the dialog stays open for correction.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnPaint() { Default(); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Done before the base class handles the window's last message, while m_hWnd still names it.
  if (message == WM_NCDESTROY) winapi::ForgetDialog(m_hWnd);
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefDlgProcA(m_hWnd, message, wParam, lParam);
}
