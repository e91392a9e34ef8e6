/*
 * Translates the type flags into the host's icon and buttons, shows the box through the host, and
 * maps the answer back to IDOK or IDCANCEL.
 */
#include "platform/winapi/msgbox.h"

#include "platform/host/host.h"

namespace {

host::MessageBoxIcon IconOf(UINT type) {
  // The icon is one value within the mask, not separate bits: 0x31 masks to 0x30, a warning.
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return host::MessageBoxIcon::Error;
    case MB_ICONQUESTION:
      return host::MessageBoxIcon::Question;
    case MB_ICONEXCLAMATION:
      return host::MessageBoxIcon::Warning;
    case MB_ICONASTERISK:
      return host::MessageBoxIcon::Information;
    default:
      return host::MessageBoxIcon::None;
  }
}

host::MessageBoxButtons ButtonsOf(UINT type) {
  // The low digit picks the buttons: 0x31 gives OK and Cancel, and values other than 1 give OK
  // alone.
  return (type & MB_TYPEMASK) == MB_OKCANCEL ? host::MessageBoxButtons::OkCancel
                                             : host::MessageBoxButtons::Ok;
}

}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  const host::MessageBoxAnswer answer = host::Current().ShowMessageBox(
      text != nullptr ? text : "", caption != nullptr ? caption : "Error", IconOf(type),
      ButtonsOf(type));
  return answer == host::MessageBoxAnswer::Cancel ? IDCANCEL : IDOK;
}
