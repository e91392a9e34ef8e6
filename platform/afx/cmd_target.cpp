/*
 * Finds handlers by walking message maps from the most derived class to its bases, so a derived
 * entry wins over a base one. Commands and updates are dispatched by OnCmdMsg, window messages are
 * looked up by FindMessageEntry, and CCmdUI sends its queries along the same command route.
 */
#include "platform/afx/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root of every chain: the End entry stops the table scan and the null base function stops
  // FindEntry's walk.
  static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntryKind::End, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool IsCommandEntryFor(const AFX_MSGMAP_ENTRY& entry, UINT id, int code) {
  if (id < entry.firstId || id > entry.lastId) return false;
  // Update entries store 0 as their message, so kind and id alone decide.
  if (code == CN_UPDATE_COMMAND_UI) return entry.kind == AfxEntryKind::UpdateCommandUI;
  return entry.kind == AfxEntryKind::Command && entry.message == static_cast<UINT>(code);
}

template <typename Predicate>
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, Predicate matches) {
  for (; map != nullptr; map = map->baseMap != nullptr ? map->baseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->kind != AfxEntryKind::End; ++entry) {
      if (matches(*entry)) return entry;
    }
  }
  return nullptr;
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  const AFX_MSGMAP_ENTRY* entry = FindEntry(
      GetMessageMap(), [&](const AFX_MSGMAP_ENTRY& each) { return IsCommandEntryFor(each, id, code); });
  if (entry == nullptr) return FALSE;
  if (handlerInfo != nullptr) {
    handlerInfo->target = this;
    return TRUE;
  }
  entry->handler(this, 0, 0, extra);
  return TRUE;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
  return FindEntry(GetMessageMap(), [&](const AFX_MSGMAP_ENTRY& each) {
    if (each.kind == AfxEntryKind::Message) return each.message == message;
    // An unregistered number is still 0 and would otherwise match WM_NULL, which is message 0.
    return each.kind == AfxEntryKind::RegisteredMessage && *each.registeredMessage != 0 &&
           *each.registeredMessage == message;
  });
}

void CCmdUI::Enable(BOOL on) {
  m_bEnabled = on;
  m_bEnableChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = FALSE;
  const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // An update handler that never calls Enable gets the default too; the return value still tells
  // only whether such a handler ran.
  if (!m_bEnableChanged) {
    AFX_CMDHANDLERINFO info;
    const BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info);
    if (hasHandler || disableIfNoHandler) Enable(hasHandler);
  }
  return handled;
}
