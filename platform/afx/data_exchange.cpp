#include "platform/afx/data_exchange.h"

#include <string>

#include "platform/winapi/dialog.h"
#include "platform/winapi/message.h"

void DDX_Text(CDataExchange* exchange, int id, CString& value) {
  HWND control = ::GetDlgItem(exchange->m_pDlgWnd->GetSafeHwnd(), id);
  if (control == nullptr) return;
  if (!exchange->m_bSaveAndValidate) {
    ::SetWindowTextA(control, value);
    return;
  }
  const auto length = static_cast<size_t>(::SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  std::string text(length + 1, '\0');
  const auto copied = ::SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  value = CString(std::move(text));
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  if (control.GetSafeHwnd() != nullptr) return;
  HWND window = ::GetDlgItem(exchange->m_pDlgWnd->GetSafeHwnd(), id);
  if (window != nullptr) control.Attach(window);
}
