// Fills a QMenu with the entries of one of the program's pop-up menus: each
// action carries its command as data; the default entry is bold.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QMenu>
#include <vector>

#include "platform/host/tray_host.h"

namespace host::qt {

void AddMenuEntries(QMenu& menu, const std::vector<PopupMenuItem>& items);

// The command an action of such a menu stands for, 0 for none.
unsigned CommandOf(const QAction* action);

}  // namespace host::qt
