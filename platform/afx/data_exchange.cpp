/*
 * Moves text between controls and members in the direction m_bSaveAndValidate gives, and checks
 * numbers on the way back. A failed check goes to the control last passed to PrepareEditCtrl, so a
 * DDV call belongs directly after its field's DDX_Text. Fail throws, which skips the rest of the
 * exchange.
 */
#include "platform/afx/data_exchange.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/afx/afx_msgbox.h"
#include "platform/winapi/dialog.h"
#include "platform/winapi/message.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a text holding one whole decimal number: blanks around it, an
// optional plus sign and leading zeros are fine; nothing else is. Nothing for
// any other text, and for numbers too long to matter.
std::optional<long long> WholeNumberIn(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // Only one sign is taken: "+5" gives 5, while "++5", "+ 5" and "-5" fail the digit test.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  constexpr long long kTooLarge = 1'000'000'000'000LL;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is below 10^12 before the next multiplication and cannot
    // overflow. Leading zeros don't count towards the limit.
    if (value >= kTooLarge) return std::nullopt;
  }
  return value;
}

}  // namespace

HWND CDataExchange::PrepareEditCtrl(int id) {
  m_idLastControl = id;
  return ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
}

void CDataExchange::Fail() {
  if (HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), m_idLastControl)) {
    ::SetFocus(control);
    ::SendMessageA(control, EM_SETSEL, 0, -1);
  }
  throw CUserException();
}

void DDX_Text(CDataExchange* exchange, int id, CString& value) {
  HWND control = exchange->m_bSaveAndValidate ? exchange->PrepareEditCtrl(id)
                                              : ::GetDlgItem(exchange->m_pDlgWnd->GetSafeHwnd(), id);
  if (control == nullptr) return;
  if (!exchange->m_bSaveAndValidate) {
    ::SetWindowTextA(control, value);
    return;
  }
  const auto length = static_cast<size_t>(::SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  // WM_GETTEXT's size includes the terminating null, hence the extra byte; the count it returns
  // does not, so the resize drops it.
  std::string text(length + 1, '\0');
  const auto copied = ::SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  value = CString(std::move(text));
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  // The exchange runs again on later updates, such as OK, so a bound control is left alone.
  if (control.GetSafeHwnd() != nullptr) return;
  HWND window = ::GetDlgItem(exchange->m_pDlgWnd->GetSafeHwnd(), id);
  if (window != nullptr) control.Attach(window);
}

void DDV_MinMaxInt(CDataExchange* exchange, const CString& text, int minimum, int maximum) {
  if (!exchange->m_bSaveAndValidate) return;
  // The member already holds the refused text here, since DDX_Text stored it first.
  const std::optional<long long> value = WholeNumberIn(text.Str());
  if (value && *value >= minimum && *value <= maximum) return;
  CString prompt;
  prompt.Format("Please enter an integer between %d and %d.", minimum, maximum);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  exchange->Fail();
}
