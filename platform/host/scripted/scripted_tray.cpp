/*
 * Plays the notification area: each icon request is checked against the icons now present and the
 * test's `accepts` function, applied if both allow it, and logged with its answer either way.
 * Events travel the other way, from the test's actions to the program's event sink.
 */
#include "platform/host/scripted/scripted_tray.h"

namespace host {

bool ScriptedTray::Record(TrayOperation operation, const TrayIconKey& key,
                          const TrayIconChange& change, bool answer) {
  m_requests.push_back({operation, key, change, answer});
  return answer;
}

void ScriptedTray::Apply(const TrayIconChange& change, ScriptedTrayIcon& icon) {
  // Only the fields present in the change are copied; the others keep their value.
  if (change.callbackMessage) icon.callbackMessage = *change.callbackMessage;
  if (change.picture) icon.iconHandle = change.picture->handle;
  if (change.tip) icon.tip = *change.tip;
  if (change.hidden) icon.hidden = *change.hidden;
  if (change.balloon) icon.balloon = *change.balloon;
}

bool ScriptedTray::AddIcon(const TrayIconKey& key, const TrayIconChange& content) {
  // The order matters: `accepts` is asked only when the area exists and the key is new, so a
  // duplicate add fails without consulting it.
  const bool possible = notificationArea && !m_icons.contains(key) && accepts(TrayOperation::Add);
  // Indexing creates the icon with default values, which the content then fills in.
  if (possible) Apply(content, m_icons[key]);
  return Record(TrayOperation::Add, key, content, possible);
}

bool ScriptedTray::ModifyIcon(const TrayIconKey& key, const TrayIconChange& change) {
  auto found = m_icons.find(key);
  const bool possible = found != m_icons.end() && accepts(TrayOperation::Modify);
  if (possible) Apply(change, found->second);
  return Record(TrayOperation::Modify, key, change, possible);
}

bool ScriptedTray::DeleteIcon(const TrayIconKey& key) {
  const bool possible = m_icons.contains(key) && accepts(TrayOperation::Delete);
  if (possible) m_icons.erase(key);
  return Record(TrayOperation::Delete, key, {}, possible);
}

bool ScriptedTray::FocusIcon(const TrayIconKey& key) {
  const bool possible = m_icons.contains(key) && accepts(TrayOperation::Focus);
  return Record(TrayOperation::Focus, key, {}, possible);
}

unsigned ScriptedTray::ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at,
                         std::uintptr_t owner) {
  m_popupMenus.push_back({items, at, owner});
  // The menu is logged first, so it is on record while the answer function runs.
  return answerPopupMenu(m_popupMenus.back());
}

void ScriptedTray::RestartNotificationArea() {
  // Emptied before the event, since a handler that adds its icons again would be refused while the
  // old keys remained.
  m_icons.clear();
  m_events.NotificationAreaAppeared();
}

void ScriptedTray::ChangeWorkArea() { m_events.WorkAreaChanged(); }

bool ScriptedTray::Click(const TrayIconKey& key, TrayGesture gesture) {
  // An icon that is absent cannot be used, so no event is sent.
  if (!m_icons.contains(key)) return false;
  m_events.TrayIconUsed(key, gesture);
  return true;
}

}  // namespace host
