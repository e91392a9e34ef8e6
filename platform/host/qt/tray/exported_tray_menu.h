// The menu a StatusNotifierItem exports over com.canonical.dbusmenu. Many
// notification areas (GNOME's AppIndicator extension, Xfce, MATE, Cinnamon)
// show only this menu on a right click and never ask the item for one, so it
// must hold the program's entries before the host first reads it.
//
// Qt exports the QMenu given to QSystemTrayIcon::setContextMenu in this mode
// (the item's Menu property then names it) and turns the host's AboutToShow
// into QMenu::aboutToShow and its "clicked" event into the action's trigger.
// The entries come from the program itself: on each aboutToShow, `wanted`
// runs, which makes the program prepare its menu as for a right click, and
// the host hands the prepared entries to Fill.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QMenu>
#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/desktop_events.h"
#include "platform/host/tray_host.h"

namespace host::qt {

class ExportedTrayMenu : public QObject {
  Q_OBJECT

 public:
  ExportedTrayMenu(DesktopEvents& events, std::function<void()> wanted);

  QMenu* Menu() { return &m_menu; }
  // Takes the entries the program prepared, chosen ones going to `owner`. An
  // unchanged menu keeps its actions, so the host's item numbers stay valid.
  void Fill(const std::vector<PopupMenuItem>& items, std::uintptr_t owner);

 private:
  DesktopEvents& m_events;
  QMenu m_menu;
  std::vector<PopupMenuItem> m_items;
  std::uintptr_t m_owner = 0;
};

}  // namespace host::qt
