// Message maps, command targets and command-update objects.
//
// A class's message map is a table of entries, each binding a window message,
// a registered message, a command or a command update to a member function,
// and the map of its base class after it. Handlers are reached through small
// generated functions, so they may be protected members.
//
// Threading: a command target is used on the thread that owns it.
#pragma once

#include "platform/afx/object.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT BN_CLICKED = 0;

class CCmdTarget;
class CCmdUI;

enum class AfxEntryKind { End, Message, RegisteredMessage, Command, UpdateCommandUI };
using AfxHandler = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, void* extra);

struct AFX_MSGMAP_ENTRY {
  AfxEntryKind kind;
  UINT message;  // window message; for commands the notification code
  UINT firstId;
  UINT lastId;
  const UINT* registeredMessage;  // read at dispatch: registered during static initialisation
  AfxHandler handler;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*baseMap)();
  const AFX_MSGMAP_ENTRY* entries;
};

// Asks OnCmdMsg whether a command has a handler, without running it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* target = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Offers a command (CN_COMMAND) or its update (CN_UPDATE_COMMAND_UI, extra
  // the CCmdUI) to this object's map; true when an entry took it.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The first entry for a window message in this class's map or its bases'.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
};

// The state of one command's user-interface element while it is updated.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bEnabled = TRUE;

  virtual void Enable(BOOL on = TRUE);
  // Routes the update to `target`; an element without an update handler is
  // enabled when the command has a handler and, if asked, disabled otherwise.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(the_class, base_class)                                       \
  const AFX_MSGMAP* the_class::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* the_class::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = the_class;                                                   \
    using TheBaseClass = base_class;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                 \
  {AfxEntryKind::End, 0, 0, 0, nullptr, nullptr}                          \
  }                                                                       \
  ;                                                                       \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                            \
  }

#define AFX_THIS(target) static_cast<ThisClass*>(target)

#define ON_COMMAND(id, member_fn)                                                      \
  {AfxEntryKind::Command, CN_COMMAND, (id), (id), nullptr,                             \
   [](CCmdTarget* t, WPARAM, LPARAM, void*) -> LRESULT { AFX_THIS(t)->member_fn(); return 0; }},

#define ON_BN_CLICKED(id, member_fn)                                                   \
  {AfxEntryKind::Command, BN_CLICKED, (id), (id), nullptr,                             \
   [](CCmdTarget* t, WPARAM, LPARAM, void*) -> LRESULT { AFX_THIS(t)->member_fn(); return 0; }},

#define ON_UPDATE_COMMAND_UI(id, member_fn)                            \
  {AfxEntryKind::UpdateCommandUI, 0, (id), (id), nullptr,              \
   [](CCmdTarget* t, WPARAM, LPARAM, void* x) -> LRESULT {             \
     AFX_THIS(t)->member_fn(static_cast<CCmdUI*>(x));                  \
     return 0;                                                         \
   }},

// LRESULT member_fn(WPARAM, LPARAM)
#define ON_MESSAGE(message_id, member_fn)                                             \
  {AfxEntryKind::Message, (message_id), 0, 0, nullptr,                                \
   [](CCmdTarget* t, WPARAM w, LPARAM l, void*) -> LRESULT { return AFX_THIS(t)->member_fn(w, l); }},

// LRESULT member_fn(WPARAM, LPARAM), for a number from RegisterWindowMessageA
#define ON_REGISTERED_MESSAGE(message_variable, member_fn)                            \
  {AfxEntryKind::RegisteredMessage, 0, 0, 0, &(message_variable),                     \
   [](CCmdTarget* t, WPARAM w, LPARAM l, void*) -> LRESULT { return AFX_THIS(t)->member_fn(w, l); }},

// int OnCreate(LPCREATESTRUCTA)
#define ON_WM_CREATE()                                                                \
  {AfxEntryKind::Message, WM_CREATE, 0, 0, nullptr,                                   \
   [](CCmdTarget* t, WPARAM, LPARAM l, void*) -> LRESULT {                            \
     return AFX_THIS(t)->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(l));              \
   }},

// void OnClose()
#define ON_WM_CLOSE()                                                                 \
  {AfxEntryKind::Message, WM_CLOSE, 0, 0, nullptr,                                    \
   [](CCmdTarget* t, WPARAM, LPARAM, void*) -> LRESULT { AFX_THIS(t)->OnClose(); return 0; }},

// void member_fn(UINT_PTR timerId)
#define ON_WM_TIMER_HANDLER(member_fn)                                                \
  {AfxEntryKind::Message, WM_TIMER, 0, 0, nullptr,                                    \
   [](CCmdTarget* t, WPARAM w, LPARAM, void*) -> LRESULT { AFX_THIS(t)->member_fn(w); return 0; }},

// void member_fn(UINT action, LPCSTR section)
#define ON_WM_SETTINGCHANGE_HANDLER(member_fn)                                        \
  {AfxEntryKind::Message, WM_SETTINGCHANGE, 0, 0, nullptr,                            \
   [](CCmdTarget* t, WPARAM w, LPARAM l, void*) -> LRESULT {                          \
     AFX_THIS(t)->member_fn(static_cast<UINT>(w), reinterpret_cast<LPCSTR>(l));       \
     return 0;                                                                        \
   }},
