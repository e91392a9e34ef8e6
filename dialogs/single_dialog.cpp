#include "dialogs/single_dialog.h"

#include "platform/winapi/menu.h"

bool CSingleDialog::RaiseIfOpen() const {
  if (m_open == nullptr) return false;
  // Before its window exists the dialog is still on its way up: nothing to raise.
  if (HWND window = m_open->GetSafeHwnd()) ::SetForegroundWindow(window);
  return true;
}

INT_PTR CSingleDialog::Run(CDialog& dialog) {
  m_open = &dialog;
  const INT_PTR result = dialog.DoModal();
  m_open = nullptr;
  return result;
}
