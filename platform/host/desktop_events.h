// What happens on the desktop, reported up by the host. The host is given one
// implementation (the platform stand-in supplies it) and never reaches into the
// platform's windows or messages itself; the implementation decides how each
// event becomes the platform's messages.
//
// Threading: every event is reported on the user-interface thread (Qt's GUI
// thread), from inside the host's event loop or a nested loop of it.
#pragma once

#include <cstdint>

#include "platform/host/tray_host.h"

namespace host {

// How a person used a tray icon, as far as the tray protocol tells.
enum class TrayGesture {
  PrimaryClick,        // the left button's release
  PrimaryDoubleClick,  // a double click; a StatusNotifierItem's activation stands for one
  ContextClick,        // the right button's release, or a host's request for the icon's menu
  MiddleClick,         // the middle button, a StatusNotifierItem's secondary activation
};

class DesktopEvents {
 public:
  virtual ~DesktopEvents() = default;

  // A person used the icon. Queued: handled once the host's loop returns to
  // The program.
  virtual void TrayIconUsed(const TrayIconKey& key, TrayGesture gesture) = 0;

  // The desktop wants the icon's menu without a click (a StatusNotifierItem
  // host shows the exported menu itself). Handled before this returns, as a
  // context click is: the program builds its menu and calls
  // TrayHost::ShowPopupMenu, which the host answers with 0 and keeps the
  // entries for the exported menu instead of showing them.
  virtual void TrayMenuWanted(const TrayIconKey& key) = 0;

  // An entry of an exported menu was chosen: `command` for `owner`, the
  // window that the entries' ShowPopupMenu named. Queued.
  virtual void MenuEntryChosen(std::uintptr_t owner, unsigned command) = 0;

  // A notification area appeared, or one restarted and forgot its icons.
  // Handled before this returns, so that an add coming afterwards meets a
  // program that already knows.
  virtual void NotificationAreaAppeared() = 0;

  // The screen's available area changed (a panel came, went or moved).
  // Handled before this returns.
  virtual void WorkAreaChanged() = 0;

  // The desktop asked to close `window`, one of the program's frames. Queued;
  // the frame decides.
  virtual void CloseRequested(std::uintptr_t window) = 0;

  // The user started the program again while it runs (a second launch). The
  // program sees it as a double click on its tray icon: the icon's default
  // entry runs (Settings). Queued; nothing happens without an icon.
  virtual void OpenedAgain() = 0;

  // The session ends: the session manager told the program to end, or went
  // away. The program ends as on Quit, whatever is open. Queued.
  virtual void SessionEnding() = 0;

  // Another thread left work for the user-interface thread (a message sent
  // across threads) and the host's loop woke for it: do it now, even inside
  // a nested loop of the host where the program's own loop is not running.
  virtual void RunPendingWork() = 0;
};

}  // namespace host
