/*
 * Writes the window type property straight to the X server, over the connection Qt itself uses.
 */
#include "platform/host/qt/tray/x11_menu_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

#include "platform/host/qt/xcb_atom.h"

namespace host::qt {

void MarkAsX11PopupMenu(QWidget& menu) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // winId() creates the native window if the menu has none yet, so the property has a target.
  const auto window = xcb_window_t(menu.winId());
  const xcb_atom_t property = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t popupMenu = InternAtom(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
  if (property == XCB_ATOM_NONE || popupMenu == XCB_ATOM_NONE) return;
  // Replace mode drops any type already set, leaving this one atom.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, 1,
                      &popupMenu);
}

}  // namespace host::qt
