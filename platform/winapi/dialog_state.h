// What the stand-in knows about built dialogs and their controls, beyond the
// window table. Internal to the stand-in.
//
// Threading: dialogs live on one thread; the records are that thread's own.
#pragma once

#include <map>

#include "platform/host/dialog_host.h"
#include "platform/winapi/dialog.h"

namespace winapi {

struct DialogState {
  bool ended = false;
  INT_PTR result = 0;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

struct ControlState {
  HWND dialog = nullptr;
  int id = 0;
  host::ControlKind kind = host::ControlKind::Label;
  HICON icon = nullptr;
};

// Null when `window` is not a built dialog / not a dialog control.
DialogState* FindDialogState(HWND dialog);
ControlState* FindControlState(HWND control);
DialogState& AddDialogState(HWND dialog);
void RemoveDialogState(HWND dialog);
void AddControlState(HWND control, const ControlState& state);
void RemoveControlState(HWND control);

inline host::WindowId IdOf(HWND window) { return reinterpret_cast<host::WindowId>(window); }
inline HWND WindowOf(host::WindowId id) { return reinterpret_cast<HWND>(id); }

// The stand-in's receiver of what the person does in dialogs.
host::DialogEvents& DialogEventSink();

}  // namespace winapi
