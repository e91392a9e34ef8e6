#include "platform/afx/afx_msgbox.h"

#include "platform/afx/win_app.h"

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  // The library's rule: a box that asks nothing of the user warns.
  const UINT buttons = type & MB_TYPEMASK;
  if ((type & MB_ICONMASK) == 0 && (buttons == MB_OK || buttons == MB_OKCANCEL)) {
    type |= MB_ICONEXCLAMATION;
  }
  CWinThread* thread = AfxGetThread();
  CWnd* owner = thread != nullptr ? thread->GetMainWnd() : nullptr;
  return ::MessageBoxA(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text, AfxGetAppName(),
                       type);
}
