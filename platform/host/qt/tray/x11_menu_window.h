// Marks a pop-up menu's window as a menu for the X11 window manager and
// compositor, which otherwise treat it as an ordinary window (shadows,
// animations, focus rules): Qt writes the normal type for a menu that has no
// parent widget.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QWidget>

namespace host::qt {

// Gives `menu` a native window of the pop-up menu type; does nothing off X11.
// Call before the menu is shown.
void MarkAsX11PopupMenu(QWidget& menu);

}  // namespace host::qt
