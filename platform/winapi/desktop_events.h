// The platform's side of the desktop's events: each one the host reports
// becomes the message a Windows shell would have produced.
//
//   tray icon used        the icon's callback message, posted to its window,
//                         with the icon identifier and WM_LBUTTONUP,
//                         WM_LBUTTONDBLCLK, WM_RBUTTONUP or WM_MBUTTONUP
//   tray menu wanted      the same with WM_RBUTTONUP, sent (handled at once)
//   menu entry chosen     WM_COMMAND with the entry's command, posted to the owner
//   notification area     the registered "TaskbarCreated", sent to every
//                         top-level window
//   work area changed     WM_SETTINGCHANGE with SPI_SETWORKAREA, sent to every
//                         top-level window
//   close requested       WM_CLOSE, posted to the window
//   opened again          the newest icon's callback message with
//                         WM_LBUTTONDBLCLK, posted: the icon's activation
//   session ending        the session's end (winapi/session_end.h): WM_CLOSE
//                         to the thread, its modal loops ended
//   pending work          the calling thread's sent messages are handled
//
// Threading: the user-interface thread, as the interface says.
#pragma once

#include "platform/host/desktop_events.h"

namespace winapi {

// The one implementation of the process, for the host to be given.
host::DesktopEvents& PlatformDesktopEvents();

}  // namespace winapi
