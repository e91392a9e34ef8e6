// The predefined control classes of dialogs: "Button", "Edit" and "Static".
// They keep their text (WM_SETTEXT, WM_GETTEXT) and, for an icon static, the
// icon (STM_SETICON); an edit control selects text (EM_SETSEL). What the
// host shows follows them.
//
// Threading: a control is used on the thread of its dialog.
#pragma once

#include "platform/winapi/types.h"

namespace winapi {

// Registers the three classes once.
void RegisterControlClasses();
LPCSTR ControlClassName(WORD classAtom);

}  // namespace winapi
