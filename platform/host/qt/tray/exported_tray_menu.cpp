/*
 * Keeps a QMenu filled with the program's entries and reports a chosen entry to the desktop events
 * with the current owner. Showing the menu runs the callback, and Fill later swaps the entries in
 * if they differ.
 */
#include "platform/host/qt/tray/exported_tray_menu.h"

#include <QAction>
#include <algorithm>

#include "platform/host/program_identity.h"
#include "platform/host/qt/tray/tray_menu_entries.h"

namespace host::qt {
namespace {

bool SameEntries(const std::vector<PopupMenuItem>& a, const std::vector<PopupMenuItem>& b) {
  auto same = [](const PopupMenuItem& x, const PopupMenuItem& y) {
    return x.text == y.text && x.command == y.command && x.separator == y.separator &&
           x.isDefault == y.isDefault && x.enabled == y.enabled;
  };
  // The four-iterator form also compares lengths, so an added or removed last entry counts as a
  // change.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

}  // namespace

ExportedTrayMenu::ExportedTrayMenu(DesktopEvents& events, std::function<void()> wanted)
    : m_events(events) {
  m_menu.setObjectName(QString::fromUtf8(Identity().displayName) + "ExportedTrayMenu");
  connect(&m_menu, &QMenu::aboutToShow, this, std::move(wanted));
  connect(&m_menu, &QMenu::triggered, this, [this](QAction* action) {
    // Command 0 means there is nothing to report.
    if (const unsigned command = CommandOf(action); command != 0) {
      m_events.MenuEntryChosen(m_owner, command);
    }
  });
}

void ExportedTrayMenu::Fill(const std::vector<PopupMenuItem>& items, std::uintptr_t owner) {
  // Set before the early return, so an unchanged menu still reports its choices to the new owner.
  m_owner = owner;
  if (SameEntries(items, m_items)) return;
  m_items = items;
  m_menu.clear();
  AddMenuEntries(m_menu, items);
}

}  // namespace host::qt
