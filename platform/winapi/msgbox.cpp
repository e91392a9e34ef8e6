#include "platform/winapi/msgbox.h"

#include "platform/host/host.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  return host::Current().ShowMessageBox(text != nullptr ? text : "",
                                        caption != nullptr ? caption : "Error", type);
}
