// The class library's message boxes.
//
// Threading: any thread; modal for the calling thread only.
#pragma once

#include "platform/winapi/msgbox.h"

// Shows `text` with the application's name as caption. A box with only an OK
// button and no icon asked for gets the exclamation icon.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
