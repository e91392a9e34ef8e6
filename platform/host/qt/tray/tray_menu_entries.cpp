/*
 * Each entry's command travels in its action's data, so the chosen action alone is enough to tell
 * the command.
 */
#include "platform/host/qt/tray/tray_menu_entries.h"

#include <QAction>
#include <QFont>

namespace host::qt {

void AddMenuEntries(QMenu& menu, const std::vector<PopupMenuItem>& items) {
  for (const PopupMenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLocal8Bit(item.text.c_str()));
    action->setData(item.command);
    action->setEnabled(item.enabled);
    if (item.isDefault) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
  }
}

// QMenu::exec returns null for a dismissed menu; that and an action without data both give 0.
unsigned CommandOf(const QAction* action) {
  return action != nullptr ? action->data().toUInt() : 0;
}

}  // namespace host::qt
