/*
 * Accepts or rejects the caller's record by its size alone.
 */
#include "platform/winapi/commctrl.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
