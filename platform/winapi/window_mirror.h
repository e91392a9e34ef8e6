// The real windows that stand for the program's top-level frames.
//
// A top-level frame (no WS_CHILD, no WS_POPUP) of the window table gets a real
// window on the desktop the first time it is repainted or activated while its
// parent is the desktop and its style says WS_VISIBLE. The style word itself
// changes in place only: setting WS_VISIBLE shows nothing until the repaint
// or activation that follows, as on the platform, where the desktop paints a
// window only when asked. Clearing WS_VISIBLE withdraws the real window at
// once: the platform stops drawing an invisible window, and a Linux window
// manager would otherwise keep showing it. Internal to the stand-in.
//
// Threading: the thread that owns the window.
#pragma once

#include "platform/winapi/types.h"

namespace winapi {

void MirrorStyleChange(HWND window, DWORD before, DWORD after);
void MirrorRepaint(HWND window);
void MirrorActivate(HWND window);
void MirrorForget(HWND window);

}  // namespace winapi
