// MENU IDR_TRAY_MENU: the tray icon's pop-up menu.
#include "platform/afx/win_app.h"
#include "platform/winapi/menu.h"
#include "res/resource.h"

namespace {

using winapi::MenuItem;
using winapi::MenuSeparator;
using winapi::Popup;

// The commands sit inside one outer popup because, on the platform, a loaded menu resource is a
// menu bar, which cannot be tracked as a pop-up; its first submenu can. The caption "POPUP" labels
// that outer level.
const bool g_trayMenuRegistered = winapi::RegisterMenuResource(
    IDR_TRAY_MENU, {Popup("POPUP", {
                                       MenuItem("About Brelo...", IDM_ABOUT),
                                       MenuSeparator(),
                                       MenuItem("Settings...", IDM_SETTINGS),
                                       MenuSeparator(),
                                       MenuItem("Quit", ID_APP_EXIT),
                                   })});

}  // namespace
